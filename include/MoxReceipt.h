/* MoxReceipt: builds an ESC/POS receipt job in memory for a printer profile, and hands back its
 * bytes or prints it through MoxPrinterDll.
 *
 * A builder is an opaque handle owned by its caller: MoxReceiptCreate makes it, MoxReceiptDestroy
 * frees it. Builders share nothing, so any number may be used on any number of threads; one
 * builder is used by one thread at a time. Every call returns MOX_RECEIPT_OK or 0 and more on
 * success and a negative MOX_RECEIPT_ code otherwise; after a failure the job is as it was
 * before the call, and MoxReceiptLastError says what went wrong in words.
 *
 * The job starts by resetting the printer (ESC @) and choosing the profile's first code table:
 * code page 858 (with the euro sign) where the printer has it, else 437, else plain ASCII. Each
 * style, size and alignment is sent once, just before the first text that needs it. Text stays in
 * the code table the printer has while that table holds it; a character it lacks switches
 * (ESC t) to the first of the profile's other tables, in ESC t order, that holds it, and the
 * printer keeps that table for the calls after (MoxReceiptReset goes back to the first).
 * Chinese, Japanese and Korean text goes through the printer's Kanji mode (FS &, FS C) in the
 * profile's Kanji encoding where the profile has one.
 *
 * Text no table holds, and Arabic and Hebrew always, is drawn: a band of dots as high as the
 * line's font (ESC * in the line, beside the printed text around it), as wide as the characters
 * drawn, shaped and in visual order; a line whose paragraph reads right to left is right
 * aligned. With drawing off (MoxReceiptSetTextDrawing), or for a character no font holds, a
 * character none of the tables holds prints as '?' in the current one, and the text calls
 * return how many there were. Text calls end their lines: text wraps at the columns that the
 * profile gives for the current font and width, between words where it can; a table switch
 * takes no column, a character in Kanji mode two. */
#ifndef MOX_RECEIPT_H
#define MOX_RECEIPT_H

#include <stdint.h>

#include "MoxPrinterDll.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct MoxReceipt MoxReceipt;

#define MOX_RECEIPT_OK 0
#define MOX_RECEIPT_NO_BUILDER (-1)       /* the builder is null */
#define MOX_RECEIPT_NULL_ARGUMENT (-2)    /* a pointer the call needs is null */
#define MOX_RECEIPT_UNKNOWN_PROFILE (-3)  /* no profile has that name */
#define MOX_RECEIPT_BAD_SIZE (-4)         /* a size, count, width or time is out of its range */
#define MOX_RECEIPT_BAD_VALUE (-5)        /* an unknown style bit, alignment, kind, mode or pin */
#define MOX_RECEIPT_BAD_TEXT (-6)         /* the text is not well-formed UTF-8 or UTF-16 */
#define MOX_RECEIPT_BUFFER_TOO_SMALL (-7) /* the job does not fit; nothing is copied */
#define MOX_RECEIPT_NOT_SUPPORTED (-8)    /* the profile's printer has no such part (cutter, ...) */
#define MOX_RECEIPT_BAD_KIND (-9)     /* the port kind is not 1 to 4 (MOX_KIND_); nothing sent */
#define MOX_RECEIPT_PORT_FAILED (-10) /* the port's writer failed before the whole job went */
#define MOX_RECEIPT_NO_MEMORY (-11)
#define MOX_RECEIPT_NO_COLUMNS (-12) /* a table row before MoxReceiptSetColumns */
#define MOX_RECEIPT_NO_FILE (-13)    /* the image file cannot be opened or read */
#define MOX_RECEIPT_BAD_IMAGE (-14)  /* the bytes are no PNG or JPEG that can be decoded */
#define MOX_RECEIPT_BAD_DATA (-15)   /* the symbology does not take these data (wrong digit, ...) */
#define MOX_RECEIPT_TOO_LONG (-16)   /* more data than one symbol of that kind holds */

/* Creates a builder for the named profile (`moxprint profiles` lists them; letter case does not
 * matter); null names the generic printer. *builder is null
 * unless the result is MOX_RECEIPT_OK. */
int32_t MOX_API MoxReceiptCreate(const char* profileName, MoxReceipt** builder);
/* Frees the builder; a null builder is MOX_RECEIPT_NO_BUILDER. */
int32_t MOX_API MoxReceiptDestroy(MoxReceipt* builder);
/* Empties the job and returns every style, size, alignment and the table columns to their
 * starting values; the profile stays. */
int32_t MOX_API MoxReceiptReset(MoxReceipt* builder);
/* Words for the result of the last call on this builder: empty after a success. The text stays
 * valid until the next call on the builder; for a null builder, a text that says so. */
const char* MOX_API MoxReceiptLastError(const MoxReceipt* builder);

/* ---- Styles, sizes, alignment: they hold for the text that follows ---- */

#define MOX_RECEIPT_BOLD 0x01
#define MOX_RECEIPT_UNDERLINE 0x02
#define MOX_RECEIPT_DOUBLE_UNDERLINE 0x04 /* wins over MOX_RECEIPT_UNDERLINE */
#define MOX_RECEIPT_REVERSE 0x08          /* white on black */
#define MOX_RECEIPT_FONT_B 0x10 /* the smaller font: more columns (not on every printer) */
#define MOX_RECEIPT_UPSIDE_DOWN 0x20

/* The style bits above, all at once: 0 is plain text in font A. */
int32_t MOX_API MoxReceiptSetStyle(MoxReceipt* builder, uint32_t styleBits);
/* Character width and height, each 1 to 8 times. Wider characters leave fewer columns. */
int32_t MOX_API MoxReceiptSetSize(MoxReceipt* builder, uint32_t width, uint32_t height);

#define MOX_RECEIPT_ALIGN_LEFT 0
#define MOX_RECEIPT_ALIGN_CENTRE 1
#define MOX_RECEIPT_ALIGN_RIGHT 2

/* Alignment of the text lines, images, QR codes, PDF417 symbols and barcodes that follow (table
 * rows and rules span the width themselves). */
int32_t MOX_API MoxReceiptSetAlignment(MoxReceipt* builder, int32_t alignment);

/* ---- Text: each call prints whole lines ----
 * A line feed in the text starts a new line; other control characters print as '?'. Results:
 * the number of characters printed as '?' (0 or more), or a negative code. */

int32_t MOX_API MoxReceiptAddText(MoxReceipt* builder, const char* utf8Text);
int32_t MOX_API MoxReceiptAddTextW(MoxReceipt* builder, const MoxWideChar* utf16Text);

/* Drawing of text no code table holds: on (1, from the start and after MoxReceiptReset) or off
 * (0: such characters print as '?' and are counted). */
int32_t MOX_API MoxReceiptSetTextDrawing(MoxReceipt* builder, int32_t enabled);

/* ---- Tables ----
 * count columns (1 to 16), widths[i] characters wide (1 or more) and aligned by alignments[i]
 * (MOX_RECEIPT_ALIGN_); one space stands between neighbouring columns, and the whole must fit
 * the columns of the font and width in use when a row is added. */
int32_t MOX_API MoxReceiptSetColumns(MoxReceipt* builder, uint32_t count, const uint32_t* widths,
                                     const int32_t* alignments);
/* One row: a cell for each column (null for an empty one). A cell too long for its column wraps
 * onto more lines, between words where it can; the row takes as many lines as its tallest cell.
 * Result as for the text calls. */
int32_t MOX_API MoxReceiptAddRow(MoxReceipt* builder, const char* const* utf8Cells);
int32_t MOX_API MoxReceiptAddRowW(MoxReceipt* builder, const MoxWideChar* const* utf16Cells);

/* ---- Rules, paper, drawer, raw bytes ---- */

#define MOX_RECEIPT_RULE_SINGLE 1
#define MOX_RECEIPT_RULE_DOUBLE 2

/* A line across the width, in the current font and width. */
int32_t MOX_API MoxReceiptAddRule(MoxReceipt* builder, int32_t kind);
/* Feeds 1 to 255 blank lines. */
int32_t MOX_API MoxReceiptFeed(MoxReceipt* builder, uint32_t lines);

#define MOX_RECEIPT_CUT_FULL 0
#define MOX_RECEIPT_CUT_PARTIAL 1

/* Feeds the last printed line past the cutter, which sits below the head by the profile's
 * distance, then cuts; where the profile does not know the distance, the printer feeds its own
 * (GS V 65/66). MOX_RECEIPT_NOT_SUPPORTED when the profile's printer lacks that cut. */
int32_t MOX_API MoxReceiptCut(MoxReceipt* builder, int32_t mode);
/* A pulse on the drawer connector's pin 2 or 5: onMs high, then offMs low, each 2 to 510 ms in
 * steps of 2 (an odd time is rounded down). */
int32_t MOX_API MoxReceiptOpenDrawer(MoxReceipt* builder, uint32_t pin, uint32_t onMs,
                                     uint32_t offMs);
/* Bytes added to the job as they are. Styles the builder already sent are taken to hold after
 * them: raw bytes that change the printer's modes should put them back. */
int32_t MOX_API MoxReceiptAddRaw(MoxReceipt* builder, const void* bytes, uint32_t length);

/* ---- Images ----
 * A picture is made black and white with the dithering asked, scaled to widthDots across
 * (keeping its proportions; 0 keeps its own width), never wider than the paper (a wider one is
 * scaled down to it), and aligned as the current alignment says. Transparent pixels are white.
 * It goes as GS v 0 raster bands, or as ESC * bit images where the profile's printer lacks
 * GS v 0. Neither side may exceed 8192 pixels. */

#define MOX_RECEIPT_DITHER_FLOYD_STEINBERG 0
#define MOX_RECEIPT_DITHER_ATKINSON 1
#define MOX_RECEIPT_DITHER_ORDERED 2   /* an 8 x 8 Bayer matrix */
#define MOX_RECEIPT_DITHER_THRESHOLD 3 /* black below half grey */

/* A PNG or JPEG file. */
int32_t MOX_API MoxReceiptAddImageFile(MoxReceipt* builder, const char* path, uint32_t widthDots,
                                       int32_t dithering);
/* A PNG or JPEG file's bytes. */
int32_t MOX_API MoxReceiptAddImageData(MoxReceipt* builder, const void* bytes, uint32_t length,
                                       uint32_t widthDots, int32_t dithering);
/* 8-bit grey pixels, 0 black to 255 white, row after row; a row starts stride bytes after the
 * one before (stride >= width). */
int32_t MOX_API MoxReceiptAddImageGrey(MoxReceipt* builder, const uint8_t* pixels, uint32_t width,
                                       uint32_t height, uint32_t stride, uint32_t widthDots,
                                       int32_t dithering);

/* ---- Symbols ----
 * QR codes and PDF417 go as the printer's own command (GS ( k) where the profile has it, else
 * drawn as an image; data a symbol cannot hold is MOX_RECEIPT_TOO_LONG. */

#define MOX_RECEIPT_QR_LEVEL_L 0 /* about 7 % of the symbol may be lost */
#define MOX_RECEIPT_QR_LEVEL_M 1
#define MOX_RECEIPT_QR_LEVEL_Q 2
#define MOX_RECEIPT_QR_LEVEL_H 3 /* about 30 % */

/* A QR code (model 2) of the UTF-8 text, each module moduleDots (1 to 16) square. */
int32_t MOX_API MoxReceiptAddQrCode(MoxReceipt* builder, const char* utf8Data, uint32_t moduleDots,
                                    int32_t errorLevel);
/* A PDF417 symbol of the text: modules moduleDots (2 to 8) wide and three times as high, error
 * correction level 0 to 8. */
int32_t MOX_API MoxReceiptAddPdf417(MoxReceipt* builder, const char* utf8Data, uint32_t moduleDots,
                                    uint32_t errorLevel);

#define MOX_RECEIPT_BARCODE_UPC_A 0
#define MOX_RECEIPT_BARCODE_UPC_E 1
#define MOX_RECEIPT_BARCODE_EAN13 2
#define MOX_RECEIPT_BARCODE_EAN8 3
#define MOX_RECEIPT_BARCODE_CODE39 4
#define MOX_RECEIPT_BARCODE_ITF 5
#define MOX_RECEIPT_BARCODE_CODABAR 6
#define MOX_RECEIPT_BARCODE_CODE93 7
#define MOX_RECEIPT_BARCODE_CODE128 8

#define MOX_RECEIPT_DIGITS_BELOW 0 /* the human-readable digits under the bars */
#define MOX_RECEIPT_DIGITS_NONE 1
#define MOX_RECEIPT_DIGITS_ABOVE 2
#define MOX_RECEIPT_DIGITS_BOTH 3

/* A 1D barcode (GS k): bars moduleDots (1 to 6) wide and heightDots (1 to 255) high. The data
 * are checked for the type: a UPC or EAN check digit left out is computed and a wrong one is
 * MOX_RECEIPT_BAD_DATA; CODE128 data are ASCII text, for which the code sets are chosen here. */
int32_t MOX_API MoxReceiptAddBarcode(MoxReceipt* builder, int32_t type, const char* data,
                                     uint32_t moduleDots, uint32_t heightDots, int32_t digits);

/* Images and symbols never carry the bytes of a real-time command (DLE EOT, DLE ENQ, DLE DC4),
 * which a printer would act on even inside their data: a dot that would form one is left white,
 * and a symbol whose own command would carry one is drawn instead. */

/* ---- The job ---- */

/* *size gets the job's length in bytes. With a null buffer only the size is given; otherwise
 * the job is copied when capacity holds it, else MOX_RECEIPT_BUFFER_TOO_SMALL. */
int32_t MOX_API MoxReceiptGetBytes(MoxReceipt* builder, void* buffer, uint32_t capacity,
                                   uint32_t* size);
/* Sends the whole job to the open port of kind (MOX_KIND_USB, _COM, _NET or _LPT) and handle,
 * through MoxPrinterDll's writer for that kind, in pieces of at most 65535 bytes until every
 * byte is taken. The job stays in the builder. MOX_RECEIPT_PORT_FAILED when a writer fails; the
 * words say how far the job got and what the writer returned. */
int32_t MOX_API MoxReceiptPrint(MoxReceipt* builder, int32_t kind, uint32_t handle);

#ifdef __cplusplus
}
#endif

#endif /* MOX_RECEIPT_H */
