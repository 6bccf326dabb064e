Attribute VB_Name = "MoxPrinterDll"
' The exports of MoxPrinterDll as declared in MoxPrinterDll.h, for VB6 and 32-bit VBA.
'
' Port names are ANSI text: pass a String (VB converts it to the ANSI code page). Counts and
' handles are Long. Raw data is ByRef Any: pass the first element of a Byte array, as in
' WriteCom(port, data(0), UBound(data) - LBound(data) + 1). The UTF-16 text of SendStringW and
' SendHexByStringW is a parameter ending in Ptr: pass StrPtr(text), which VB leaves as UTF-16.
' SendStringW converts the text to the code page; it does not switch the printer's code table
' (send ESC t n first, see the README).
Option Explicit

' The kind argument of the Send* calls.
Public Const MOX_KIND_USB As Long = 1
Public Const MOX_KIND_COM As Long = 2
Public Const MOX_KIND_NET As Long = 3
Public Const MOX_KIND_LPT As Long = 4

Public Const MOX_COM_OPEN_FAILED As Long = -1
Public Const MOX_COM_NO_TIMEOUT_MEMORY As Long = -2
Public Const MOX_COM_NO_SETTINGS_MEMORY As Long = -3
Public Const MOX_COM_BAD_BYTE_SIZE As Long = -12
Public Const MOX_COM_BAD_PARITY As Long = -13
Public Const MOX_COM_BAD_DTR_CONTROL As Long = -14
Public Const MOX_COM_BAD_STOP_BITS As Long = -15
Public Const MOX_COM_WRITE_FAILED As Long = -10

Public Const MOX_LPT_OPEN_FAILED As Long = -1
Public Const MOX_LPT_WRITE_FAILED As Long = -2

Public Const MOX_NET_NO_SOCKET As Long = -1
Public Const MOX_NET_NOT_NONBLOCKING As Long = -2
Public Const MOX_NET_TIMED_OUT As Long = -3
Public Const MOX_NET_SELECT_FAILED As Long = -4
Public Const MOX_NET_INVALID_HANDLE As Long = -2
Public Const MOX_NET_WRITE_FAILED As Long = -1
Public Const MOX_NET_NO_DATA As Long = -1
Public Const MOX_NET_NOT_STARTED As Long = -1
Public Const MOX_NET_NOT_CONNECTED As Long = -2
Public Const MOX_NET_SEND_FAILED As Long = -3

Public Const MOX_USB_NOT_FOUND As Long = -1
Public Const MOX_USB_NO_DEVICE_PATH As Long = -2
Public Const MOX_USB_NO_INTERFACE_LIST As Long = -3
Public Const MOX_USB_OPEN_FAILED As Long = -4
Public Const MOX_USB_INVALID_HANDLE As Long = -1
Public Const MOX_USB_BAD_VENDOR_ID As Long = -1
Public Const MOX_USB_BAD_PRODUCT_ID As Long = -2
Public Const MOX_USB_ID_CUT_TO_16_BITS As Long = -3
Public Const MOX_USB_WRITE_OPEN_FAILED As Long = -4
Public Const MOX_USB_WRITE_FAILED As Long = -10

Public Const MOX_KIND_UNKNOWN As Long = -3
Public Const MOX_HEX_NO_BUFFER As Long = -1
Public Const MOX_HEX_NO_BYTES As Long = -2
Public Const MOX_TEXT_NO_BUFFER As Long = -4
Public Const MOX_FEED_NO_BUFFER As Long = -4

' What a printer reports of itself: bits of MoxPrinterStatus.conditions.
Public Const MOX_CONDITION_ONLINE As Long = &H1&
Public Const MOX_CONDITION_DRAWER_SIGNAL As Long = &H2&
Public Const MOX_CONDITION_COVER_OPEN As Long = &H4&
Public Const MOX_CONDITION_PAPER_FED_BY_BUTTON As Long = &H8&
Public Const MOX_CONDITION_ERROR As Long = &H10&
Public Const MOX_CONDITION_PAPER_NEAR_END As Long = &H20&
Public Const MOX_CONDITION_PAPER_OUT As Long = &H40&
Public Const MOX_CONDITION_CUTTER_ERROR As Long = &H80&
Public Const MOX_CONDITION_UNRECOVERABLE_ERROR As Long = &H100&
Public Const MOX_CONDITION_RECOVERABLE_ERROR As Long = &H200&

' Results of QueryPrinterStatus, ConfirmPrinted and ReadAutomaticStatus.
Public Const MOX_REPLY_READ As Long = 0
Public Const MOX_REPLY_NO_STATUS As Long = -20
Public Const MOX_REPLY_BAD_HANDLE As Long = -21
Public Const MOX_REPLY_BAD_TIMEOUT As Long = -22
Public Const MOX_REPLY_NO_ANSWER As Long = -23
Public Const MOX_REPLY_PORT_FAILED As Long = -24

' Results of ConfirmPrinted.
Public Const MOX_CONFIRM_PRINTED As Long = 1
Public Const MOX_CONFIRM_NOT_PRINTED As Long = 2
Public Const MOX_CONFIRM_UNKNOWN As Long = 3
Public Const MOX_CONFIRM_CONNECTION_LOST As Long = 4
Public Const MOX_CONFIRM_NO_PROCESS_ID As Long = 5

' What the status calls fill: MOX_CONDITION_ bits, and the printer's own four bytes (the
' answers to DLE EOT 1 to 4, or the automatic status block). 8 bytes, as the library's record.
Public Type MoxPrinterStatus
    conditions As Long
    raw(0 To 3) As Byte
End Type

' ---- Serial (COM) ports: parity 0-4 (none, odd, even, mark, space), byteSize 4-8,
' dtrControl 0-2 (off, on, handshake), stopBits 0-2 (1, 1.5, 2).
Public Declare Function OpenComW Lib "MoxPrinterDll.dll" (ByVal portName As String, _
    ByVal baudRate As Long, ByVal parity As Long, ByVal byteSize As Long, _
    ByVal dtrControl As Long, ByVal stopBits As Long) As Long
' The raw OS handle, owned by the caller (close it with CloseHandle); -1 when it cannot open.
Public Declare Function OpenComA Lib "MoxPrinterDll.dll" (ByVal portName As String, _
    ByVal baudRate As Long) As Long
Public Declare Function ReadCom Lib "MoxPrinterDll.dll" (ByVal handle As Long, _
    ByRef buffer As Any, ByVal count As Long) As Long
Public Declare Function WriteCom Lib "MoxPrinterDll.dll" (ByVal handle As Long, _
    ByRef buffer As Any, ByVal count As Long) As Long
Public Declare Function CloseCom Lib "MoxPrinterDll.dll" (ByVal handle As Long) As Long
Public Declare Function comportwrite Lib "MoxPrinterDll.dll" (ByVal portName As String, _
    ByVal baudRate As Long, ByVal parity As Long, ByVal byteSize As Long, _
    ByVal dtrControl As Long, ByVal stopBits As Long, ByVal length As Long, _
    ByRef data As Any) As Long

' ---- Parallel (LPT) ports.
Public Declare Function OpenLptW Lib "MoxPrinterDll.dll" (ByVal name As String) As Long
Public Declare Function OpenLptA Lib "MoxPrinterDll.dll" (ByVal name As String) As Long
Public Declare Function ReadLpt Lib "MoxPrinterDll.dll" (ByVal handle As Long, _
    ByRef buffer As Any, ByVal size As Long) As Long
Public Declare Function WriteLpt Lib "MoxPrinterDll.dll" (ByVal handle As Long, _
    ByRef data As Any, ByVal length As Long) As Long
Public Declare Function CloseLpt Lib "MoxPrinterDll.dll" (ByVal handle As Long) As Long
Public Declare Function Lptportwrite Lib "MoxPrinterDll.dll" (ByVal name As String, _
    ByVal length As Long, ByRef data As Any) As Long

' ---- Network (TCP) printers: ip has the first octet in its most significant byte
' (192.168.1.100 is &HC0A80164); ConnectNetPortEx takes the four octets instead.
Public Declare Function InitNetSev Lib "MoxPrinterDll.dll" () As Long
Public Declare Function CloseNetServ Lib "MoxPrinterDll.dll" () As Long
Public Declare Function ConnectNetPort Lib "MoxPrinterDll.dll" (ByVal ip As Long, _
    ByVal port As Long, ByVal timeoutMs As Long) As Long
Public Declare Function ConnectNetPortEx Lib "MoxPrinterDll.dll" (ByVal octet1 As Long, _
    ByVal octet2 As Long, ByVal octet3 As Long, ByVal octet4 As Long, ByVal port As Long, _
    ByVal timeoutMs As Long) As Long
Public Declare Function WriteToNetPort Lib "MoxPrinterDll.dll" (ByVal handle As Long, _
    ByRef data As Any, ByVal length As Long) As Long
Public Declare Function ReadFromNetPort Lib "MoxPrinterDll.dll" (ByVal handle As Long, _
    ByRef buffer As Any, ByVal size As Long) As Long
Public Declare Function CloseNetPor Lib "MoxPrinterDll.dll" (ByVal handle As Long) As Long
Public Declare Function Netportwrite Lib "MoxPrinterDll.dll" (ByVal ip As Long, _
    ByVal port As Long, ByVal timeoutMs As Long, ByVal length As Long, _
    ByRef data As Any) As Long

' ---- USB printers.
Public Declare Function OpenUsb Lib "MoxPrinterDll.dll" () As Long
Public Declare Function OpenUsbEx Lib "MoxPrinterDll.dll" (ByVal vid As Long, _
    ByVal pid As Long) As Long
Public Declare Function WriteUsb Lib "MoxPrinterDll.dll" (ByVal handle As Long, _
    ByRef buffer As Any, ByVal count As Long) As Long
Public Declare Function ReadUsb Lib "MoxPrinterDll.dll" (ByVal handle As Long, _
    ByRef buffer As Any, ByVal count As Long) As Long
Public Declare Function CloseUsb Lib "MoxPrinterDll.dll" (ByVal handle As Long) As Long
Public Declare Function usbportwrite Lib "MoxPrinterDll.dll" (ByVal vidText As String, _
    ByVal pidText As String, ByVal length As Long, ByRef data As Any) As Long

' ---- Printer data, to the port of that kind (MOX_KIND_*) and handle.
Public Declare Function SendStringA Lib "MoxPrinterDll.dll" (ByVal kind As Long, _
    ByVal handle As Long, ByVal text As String) As Long
Public Declare Function SendStringW Lib "MoxPrinterDll.dll" (ByVal kind As Long, _
    ByVal handle As Long, ByVal textPtr As Long, ByVal codePage As Long) As Long
Public Declare Function SendHexByStringA Lib "MoxPrinterDll.dll" (ByVal kind As Long, _
    ByVal handle As Long, ByVal text As String) As Long
Public Declare Function SendHexByStringW Lib "MoxPrinterDll.dll" (ByVal kind As Long, _
    ByVal handle As Long, ByVal textPtr As Long) As Long
Public Declare Function SendCmd_CutPaper Lib "MoxPrinterDll.dll" (ByVal kind As Long, _
    ByVal handle As Long, ByVal mode As Long) As Long
Public Declare Function SendCmd_LineFeed Lib "MoxPrinterDll.dll" (ByVal kind As Long, _
    ByVal handle As Long, ByVal count As Long) As Long

' ---- What the printer says of itself. Each waits at most timeoutMs and fills status;
' ConfirmPrinted gives MOX_CONFIRM_* (or a negative MOX_REPLY_* code) once a job has been sent.
Public Declare Function QueryPrinterStatus Lib "MoxPrinterDll.dll" (ByVal kind As Long, _
    ByVal handle As Long, ByVal timeoutMs As Long, ByRef status As MoxPrinterStatus) As Long
Public Declare Function ConfirmPrinted Lib "MoxPrinterDll.dll" (ByVal kind As Long, _
    ByVal handle As Long, ByVal timeoutMs As Long, ByRef status As MoxPrinterStatus) As Long
Public Declare Function ReadAutomaticStatus Lib "MoxPrinterDll.dll" (ByVal kind As Long, _
    ByVal handle As Long, ByVal timeoutMs As Long, ByRef status As MoxPrinterStatus) As Long

Private Declare Sub Sleep Lib "kernel32" (ByVal milliseconds As Long)

' Prints a short receipt on a network printer and returns its status byte (-1 when none came).
' Example: Debug.Print PrintExampleReceipt(&HC0A80164, 9100)
Public Function PrintExampleReceipt(ByVal ip As Long, ByVal port As Long) As Long
    Const CODE_PAGE As Long = 1252 ' Windows-1252, code table 16 (WPC1252)
    Dim handle As Long, request(2) As Byte, status As Byte, tries As Long
    PrintExampleReceipt = -1
    If InitNetSev() = 0 Then Exit Function
    handle = ConnectNetPort(ip, port, 3000)
    If handle > 0 Then
        ' Initialise, then select code table 16: SendStringW converts, it does not switch.
        SendHexByStringA MOX_KIND_NET, handle, "1B 40 1B 74 10"
        SendHexByStringA MOX_KIND_NET, handle, "1B 61 01 1B 45 01"
        SendStringW MOX_KIND_NET, handle, StrPtr("MOX CAF" & ChrW(&HC9) & vbLf), CODE_PAGE
        SendHexByStringA MOX_KIND_NET, handle, "1B 45 00 1B 61 00"
        SendStringW MOX_KIND_NET, handle, StrPtr("Cr" & ChrW(&HE8) & "me br" & ChrW(&HFB) & "l" & _
            ChrW(&HE9) & "e  4,50 " & ChrW(&H20AC) & vbLf), CODE_PAGE
        SendStringW MOX_KIND_NET, handle, StrPtr("Caf" & ChrW(&HE9) & " cr" & ChrW(&HE8) & _
            "me    3,20 " & ChrW(&H20AC) & vbLf), CODE_PAGE
        SendStringW MOX_KIND_NET, handle, StrPtr("TOTAL         7,70 " & ChrW(&H20AC) & vbLf), CODE_PAGE
        SendCmd_LineFeed MOX_KIND_NET, handle, 3
        SendCmd_CutPaper MOX_KIND_NET, handle, 1
        request(0) = &H10: request(1) = &H4: request(2) = 1
        If WriteToNetPort(handle, request(0), 3) = 3 Then
            For tries = 1 To 100
                If ReadFromNetPort(handle, status, 1) = 1 Then
                    PrintExampleReceipt = status
                    Exit For
                End If
                Sleep 10
            Next
        End If
        CloseNetPor handle
    End If
    CloseNetServ
End Function
