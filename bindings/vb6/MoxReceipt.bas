Attribute VB_Name = "MoxReceipt"
' The exports of MoxReceipt as declared in MoxReceipt.h, for VB6 and 32-bit VBA.
'
' A builder is a Long that MoxReceiptCreate fills (ByRef) and every other call takes ByVal; free
' it with MoxReceiptDestroy. Text goes as UTF-16 through the calls ending in W: pass StrPtr(text)
' (and for a row, an array of StrPtr values, its first element ByRef). The narrow calls take
' UTF-8, which a VB String is not: keep their text ASCII. Arrays and raw data go as their first
' element ByRef; MoxReceiptGetBytes takes ByVal 0& as its buffer to give only the size.
' MoxReceiptWords turns MoxReceiptLastError's UTF-8 into a String.
Option Explicit

Public Const MOX_RECEIPT_OK As Long = 0
Public Const MOX_RECEIPT_NO_BUILDER As Long = -1
Public Const MOX_RECEIPT_NULL_ARGUMENT As Long = -2
Public Const MOX_RECEIPT_UNKNOWN_PROFILE As Long = -3
Public Const MOX_RECEIPT_BAD_SIZE As Long = -4
Public Const MOX_RECEIPT_BAD_VALUE As Long = -5
Public Const MOX_RECEIPT_BAD_TEXT As Long = -6
Public Const MOX_RECEIPT_BUFFER_TOO_SMALL As Long = -7
Public Const MOX_RECEIPT_NOT_SUPPORTED As Long = -8
Public Const MOX_RECEIPT_BAD_KIND As Long = -9
Public Const MOX_RECEIPT_PORT_FAILED As Long = -10
Public Const MOX_RECEIPT_NO_MEMORY As Long = -11
Public Const MOX_RECEIPT_NO_COLUMNS As Long = -12
Public Const MOX_RECEIPT_NO_FILE As Long = -13
Public Const MOX_RECEIPT_BAD_IMAGE As Long = -14
Public Const MOX_RECEIPT_BAD_DATA As Long = -15
Public Const MOX_RECEIPT_TOO_LONG As Long = -16

Public Const MOX_RECEIPT_BOLD As Long = &H1
Public Const MOX_RECEIPT_UNDERLINE As Long = &H2
Public Const MOX_RECEIPT_DOUBLE_UNDERLINE As Long = &H4
Public Const MOX_RECEIPT_REVERSE As Long = &H8
Public Const MOX_RECEIPT_FONT_B As Long = &H10
Public Const MOX_RECEIPT_UPSIDE_DOWN As Long = &H20

Public Const MOX_RECEIPT_ALIGN_LEFT As Long = 0
Public Const MOX_RECEIPT_ALIGN_CENTRE As Long = 1
Public Const MOX_RECEIPT_ALIGN_RIGHT As Long = 2

Public Const MOX_RECEIPT_RULE_SINGLE As Long = 1
Public Const MOX_RECEIPT_RULE_DOUBLE As Long = 2

Public Const MOX_RECEIPT_CUT_FULL As Long = 0
Public Const MOX_RECEIPT_CUT_PARTIAL As Long = 1

Public Const MOX_RECEIPT_DITHER_FLOYD_STEINBERG As Long = 0
Public Const MOX_RECEIPT_DITHER_ATKINSON As Long = 1
Public Const MOX_RECEIPT_DITHER_ORDERED As Long = 2
Public Const MOX_RECEIPT_DITHER_THRESHOLD As Long = 3

Public Const MOX_RECEIPT_QR_LEVEL_L As Long = 0
Public Const MOX_RECEIPT_QR_LEVEL_M As Long = 1
Public Const MOX_RECEIPT_QR_LEVEL_Q As Long = 2
Public Const MOX_RECEIPT_QR_LEVEL_H As Long = 3

Public Const MOX_RECEIPT_BARCODE_UPC_A As Long = 0
Public Const MOX_RECEIPT_BARCODE_UPC_E As Long = 1
Public Const MOX_RECEIPT_BARCODE_EAN13 As Long = 2
Public Const MOX_RECEIPT_BARCODE_EAN8 As Long = 3
Public Const MOX_RECEIPT_BARCODE_CODE39 As Long = 4
Public Const MOX_RECEIPT_BARCODE_ITF As Long = 5
Public Const MOX_RECEIPT_BARCODE_CODABAR As Long = 6
Public Const MOX_RECEIPT_BARCODE_CODE93 As Long = 7
Public Const MOX_RECEIPT_BARCODE_CODE128 As Long = 8

Public Const MOX_RECEIPT_DIGITS_BELOW As Long = 0
Public Const MOX_RECEIPT_DIGITS_NONE As Long = 1
Public Const MOX_RECEIPT_DIGITS_ABOVE As Long = 2
Public Const MOX_RECEIPT_DIGITS_BOTH As Long = 3

Public Declare Function MoxReceiptCreate Lib "MoxReceipt.dll" (ByVal profileName As String, _
    ByRef builder As Long) As Long
Public Declare Function MoxReceiptDestroy Lib "MoxReceipt.dll" (ByVal builder As Long) As Long
Public Declare Function MoxReceiptReset Lib "MoxReceipt.dll" (ByVal builder As Long) As Long
Public Declare Function MoxReceiptLastError Lib "MoxReceipt.dll" (ByVal builder As Long) As Long
Public Declare Function MoxReceiptSetStyle Lib "MoxReceipt.dll" (ByVal builder As Long, _
    ByVal styleBits As Long) As Long
Public Declare Function MoxReceiptSetSize Lib "MoxReceipt.dll" (ByVal builder As Long, _
    ByVal width As Long, ByVal height As Long) As Long
Public Declare Function MoxReceiptSetAlignment Lib "MoxReceipt.dll" (ByVal builder As Long, _
    ByVal alignment As Long) As Long
Public Declare Function MoxReceiptAddText Lib "MoxReceipt.dll" (ByVal builder As Long, _
    ByVal utf8Text As String) As Long
Public Declare Function MoxReceiptAddTextW Lib "MoxReceipt.dll" (ByVal builder As Long, _
    ByVal utf16TextPtr As Long) As Long
Public Declare Function MoxReceiptSetTextDrawing Lib "MoxReceipt.dll" (ByVal builder As Long, _
    ByVal enabled As Long) As Long
Public Declare Function MoxReceiptSetColumns Lib "MoxReceipt.dll" (ByVal builder As Long, _
    ByVal count As Long, ByRef widths As Long, ByRef alignments As Long) As Long
Public Declare Function MoxReceiptAddRow Lib "MoxReceipt.dll" (ByVal builder As Long, _
    ByRef utf8Cells As Long) As Long
Public Declare Function MoxReceiptAddRowW Lib "MoxReceipt.dll" (ByVal builder As Long, _
    ByRef utf16Cells As Long) As Long
Public Declare Function MoxReceiptAddRule Lib "MoxReceipt.dll" (ByVal builder As Long, _
    ByVal kind As Long) As Long
Public Declare Function MoxReceiptFeed Lib "MoxReceipt.dll" (ByVal builder As Long, _
    ByVal lines As Long) As Long
Public Declare Function MoxReceiptCut Lib "MoxReceipt.dll" (ByVal builder As Long, _
    ByVal mode As Long) As Long
Public Declare Function MoxReceiptOpenDrawer Lib "MoxReceipt.dll" (ByVal builder As Long, _
    ByVal pin As Long, ByVal onMs As Long, ByVal offMs As Long) As Long
Public Declare Function MoxReceiptAddRaw Lib "MoxReceipt.dll" (ByVal builder As Long, _
    ByRef bytes As Any, ByVal length As Long) As Long
Public Declare Function MoxReceiptAddImageFile Lib "MoxReceipt.dll" (ByVal builder As Long, _
    ByVal path As String, ByVal widthDots As Long, ByVal dithering As Long) As Long
Public Declare Function MoxReceiptAddImageData Lib "MoxReceipt.dll" (ByVal builder As Long, _
    ByRef bytes As Any, ByVal length As Long, ByVal widthDots As Long, ByVal dithering As Long) As Long
Public Declare Function MoxReceiptAddImageGrey Lib "MoxReceipt.dll" (ByVal builder As Long, _
    ByRef pixels As Any, ByVal width As Long, ByVal height As Long, ByVal stride As Long, _
    ByVal widthDots As Long, ByVal dithering As Long) As Long
Public Declare Function MoxReceiptAddQrCode Lib "MoxReceipt.dll" (ByVal builder As Long, _
    ByVal utf8Data As String, ByVal moduleDots As Long, ByVal errorLevel As Long) As Long
Public Declare Function MoxReceiptAddPdf417 Lib "MoxReceipt.dll" (ByVal builder As Long, _
    ByVal utf8Data As String, ByVal moduleDots As Long, ByVal errorLevel As Long) As Long
Public Declare Function MoxReceiptAddBarcode Lib "MoxReceipt.dll" (ByVal builder As Long, _
    ByVal barcodeType As Long, ByVal data As String, ByVal moduleDots As Long, _
    ByVal heightDots As Long, ByVal digits As Long) As Long
Public Declare Function MoxReceiptGetBytes Lib "MoxReceipt.dll" (ByVal builder As Long, _
    ByRef buffer As Any, ByVal capacity As Long, ByRef size As Long) As Long
Public Declare Function MoxReceiptPrint Lib "MoxReceipt.dll" (ByVal builder As Long, _
    ByVal kind As Long, ByVal handle As Long) As Long

Private Declare Function lstrlenA Lib "kernel32" (ByVal text As Long) As Long
Private Declare Function MultiByteToWideChar Lib "kernel32" (ByVal codePage As Long, _
    ByVal flags As Long, ByVal utf8 As Long, ByVal utf8Length As Long, ByVal wide As Long, _
    ByVal wideLength As Long) As Long

' What the last call on builder said, as a String (the library's UTF-8 decoded).
Public Function MoxReceiptWords(ByVal builder As Long) As String
    Const CP_UTF8 As Long = 65001
    Dim text As Long, length As Long, words As String
    text = MoxReceiptLastError(builder)
    If text = 0 Then Exit Function
    length = lstrlenA(text)
    If length = 0 Then Exit Function
    words = String$(length, vbNullChar)
    length = MultiByteToWideChar(CP_UTF8, 0, text, length, StrPtr(words), length)
    MoxReceiptWords = Left$(words, length)
End Function

' Adds one table row of UTF-16 cells; the result as MoxReceiptAddRowW's.
Public Function MoxReceiptRow(ByVal builder As Long, ParamArray cells() As Variant) As Long
    Dim texts() As String, pointers() As Long, place As Long
    ReDim texts(UBound(cells)): ReDim pointers(UBound(cells))
    For place = 0 To UBound(cells)
        texts(place) = CStr(cells(place))
        pointers(place) = StrPtr(texts(place))
    Next
    MoxReceiptRow = MoxReceiptAddRowW(builder, pointers(0))
End Function

' Prints the example receipt (logo, heading, items, total, QR code, barcode, cut) on the open
' network port handle; MOX_RECEIPT_OK, or the first failure's code (MoxReceiptWords says why).
Public Function PrintReceiptWithLogo(ByVal handle As Long, ByVal logoPath As String) As Long
    Dim builder As Long, widths(1) As Long, alignments(1) As Long, result As Long
    result = MoxReceiptCreate(vbNullString, builder)
    If result <> MOX_RECEIPT_OK Then PrintReceiptWithLogo = result: Exit Function
    widths(0) = 30: widths(1) = 11
    alignments(0) = MOX_RECEIPT_ALIGN_LEFT: alignments(1) = MOX_RECEIPT_ALIGN_RIGHT
    MoxReceiptSetAlignment builder, MOX_RECEIPT_ALIGN_CENTRE
    result = MoxReceiptAddImageFile(builder, logoPath, 256, MOX_RECEIPT_DITHER_FLOYD_STEINBERG)
    If result = MOX_RECEIPT_OK Then
        MoxReceiptSetStyle builder, MOX_RECEIPT_BOLD: MoxReceiptSetSize builder, 2, 2
        MoxReceiptAddTextW builder, StrPtr("MOX CAF" & ChrW(&HC9))
        MoxReceiptSetStyle builder, 0: MoxReceiptSetSize builder, 1, 1
        MoxReceiptSetAlignment builder, MOX_RECEIPT_ALIGN_LEFT
        MoxReceiptSetColumns builder, 2, widths(0), alignments(0)
        MoxReceiptRow builder, "Cr" & ChrW(&HE8) & "me br" & ChrW(&HFB) & "l" & ChrW(&HE9) & "e", "4.50"
        MoxReceiptRow builder, "Caf" & ChrW(&HE9) & " cr" & ChrW(&HE8) & "me", "3.20"
        MoxReceiptAddRule builder, MOX_RECEIPT_RULE_DOUBLE
        MoxReceiptSetStyle builder, MOX_RECEIPT_BOLD
        MoxReceiptRow builder, "TOTAL", "7.70"
        MoxReceiptSetStyle builder, 0: MoxReceiptSetAlignment builder, MOX_RECEIPT_ALIGN_CENTRE
        result = MoxReceiptAddQrCode(builder, "https://mox.example/r/1042", 6, MOX_RECEIPT_QR_LEVEL_M)
    End If
    If result = MOX_RECEIPT_OK Then result = MoxReceiptAddBarcode(builder, MOX_RECEIPT_BARCODE_CODE128, _
        "R1042", 2, 60, MOX_RECEIPT_DIGITS_BELOW)
    If result = MOX_RECEIPT_OK Then result = MoxReceiptCut(builder, MOX_RECEIPT_CUT_PARTIAL)
    If result = MOX_RECEIPT_OK Then result = MoxReceiptPrint(builder, 3, handle) ' MOX_KIND_NET
    PrintReceiptWithLogo = result
    MoxReceiptDestroy builder
End Function
