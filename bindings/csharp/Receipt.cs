// A receipt built in memory by MoxReceipt for a printer profile, then printed on a
// PrinterConnection or taken as bytes. Dispose frees the builder.
using System;
using System.Runtime.InteropServices;
using System.Text;

namespace MoxPrinterDll
{
    /// <summary>A MoxReceipt call that failed: the call, its result and the library's words.</summary>
    public class MoxReceiptException : Exception
    {
        public string Call { get; private set; }
        public ReceiptResult Code { get; private set; }
        public string Words { get; private set; }

        public MoxReceiptException(string call, int code, string words)
            : base(call + " returned " + (ReceiptResult)code + " (" + code + ")" + (words.Length > 0 ? ": " + words : ""))
        {
            Call = call;
            Code = (ReceiptResult)code;
            Words = words;
        }
    }

    public sealed class Receipt : IDisposable
    {
        readonly ReceiptHandle builder;
        int columns;

        /// <summary>A builder for the named printer profile; null is the generic printer.</summary>
        public Receipt(string profile = null)
        {
            ReceiptHandle created;
            int result = MoxReceiptNative.MoxReceiptCreate(profile, out created);
            if (result != 0)
            {
                created.Dispose();
                throw new MoxReceiptException("MoxReceiptCreate", result, Words(IntPtr.Zero));
            }
            builder = created;
        }

        public void Dispose()
        {
            builder.Dispose();
        }

        static string Words(IntPtr builderPointer)
        {
            IntPtr text = MoxReceiptNative.MoxReceiptLastError(builderPointer);
            if (text == IntPtr.Zero) return "";
            int length = 0;
            while (Marshal.ReadByte(text, length) != 0) length++;
            byte[] bytes = new byte[length];
            Marshal.Copy(text, bytes, 0, length);
            return Encoding.UTF8.GetString(bytes);
        }

        int Checked(string call, int result)
        {
            if (result >= 0) return result;
            bool added = false;
            builder.DangerousAddRef(ref added);
            try
            {
                throw new MoxReceiptException(call, result, Words(builder.DangerousGetHandle()));
            }
            finally
            {
                if (added) builder.DangerousRelease();
            }
        }

        // The image and symbol calls are newer than the rest: an older library lacks them.
        int Newer(string call, Func<int> invoke)
        {
            int result;
            try
            {
                result = invoke();
            }
            catch (EntryPointNotFoundException)
            {
                throw new MoxReceiptException(call, (int)ReceiptResult.NotSupported, "this MoxReceipt library has no " + call);
            }
            return Checked(call, result);
        }

        static byte[] Utf8(string text)
        {
            if (text == null) throw new ArgumentNullException("text");
            return Encoding.UTF8.GetBytes(text + "\0");
        }

        // ---- Styles, sizes, alignment: they hold for what follows ----

        public Receipt Style(ReceiptStyle bits)
        {
            Checked("MoxReceiptSetStyle", MoxReceiptNative.MoxReceiptSetStyle(builder, (uint)bits));
            return this;
        }

        /// <summary>Character width and height, 1 to 8 times each.</summary>
        public Receipt Size(int width, int height)
        {
            Checked("MoxReceiptSetSize", MoxReceiptNative.MoxReceiptSetSize(builder, (uint)width, (uint)height));
            return this;
        }

        public Receipt Align(ReceiptAlign alignment)
        {
            Checked("MoxReceiptSetAlignment", MoxReceiptNative.MoxReceiptSetAlignment(builder, (int)alignment));
            return this;
        }

        /// <summary>Drawing of text no code table holds (on from the start and after Reset); off,
        /// such characters print as '?'.</summary>
        public Receipt TextDrawing(bool enabled)
        {
            Checked("MoxReceiptSetTextDrawing", MoxReceiptNative.MoxReceiptSetTextDrawing(builder, enabled ? 1 : 0));
            return this;
        }

        /// <summary>Empties the job; styles, size, alignment and columns start again.</summary>
        public Receipt Reset()
        {
            Checked("MoxReceiptReset", MoxReceiptNative.MoxReceiptReset(builder));
            columns = 0;
            return this;
        }

        /// <summary>Whole lines of text; returns how many characters printed as '?'.</summary>
        public int Text(string text)
        {
            return Checked("MoxReceiptAddTextW", MoxReceiptNative.MoxReceiptAddTextW(builder, text));
        }

        // ---- Tables ----

        public Receipt Columns(int[] widths, ReceiptAlign[] alignments)
        {
            if (widths.Length != alignments.Length)
                throw new ArgumentException(widths.Length + " widths but " + alignments.Length + " alignments");
            uint[] w = Array.ConvertAll(widths, x => (uint)x);
            int[] a = Array.ConvertAll(alignments, x => (int)x);
            Checked("MoxReceiptSetColumns", MoxReceiptNative.MoxReceiptSetColumns(builder, (uint)w.Length, w, a));
            columns = w.Length;
            return this;
        }

        /// <summary>One table row, a cell a column (null for an empty one); returns the '?' count.</summary>
        public int Row(params string[] cells)
        {
            // The library reads a cell for each column: fewer would have it read past the array.
            if (columns > 0 && cells.Length != columns)
                throw new ArgumentException(cells.Length + " cells for " + columns + " columns");
            IntPtr[] pointers = new IntPtr[cells.Length];
            try
            {
                for (int i = 0; i < cells.Length; i++)
                    pointers[i] = cells[i] == null ? IntPtr.Zero : Marshal.StringToHGlobalUni(cells[i]);
                return Checked("MoxReceiptAddRowW", MoxReceiptNative.MoxReceiptAddRowW(builder, pointers));
            }
            finally
            {
                foreach (IntPtr pointer in pointers)
                    if (pointer != IntPtr.Zero) Marshal.FreeHGlobal(pointer);
            }
        }

        // ---- Rules, paper, drawer, raw bytes ----

        public Receipt Rule(ReceiptRule kind = ReceiptRule.Single)
        {
            Checked("MoxReceiptAddRule", MoxReceiptNative.MoxReceiptAddRule(builder, (int)kind));
            return this;
        }

        public Receipt Feed(int lines = 1)
        {
            Checked("MoxReceiptFeed", MoxReceiptNative.MoxReceiptFeed(builder, (uint)lines));
            return this;
        }

        public Receipt Cut(ReceiptCut mode = ReceiptCut.Full)
        {
            Checked("MoxReceiptCut", MoxReceiptNative.MoxReceiptCut(builder, (int)mode));
            return this;
        }

        public Receipt OpenDrawer(int pin = 2, int onMs = 100, int offMs = 100)
        {
            Checked("MoxReceiptOpenDrawer", MoxReceiptNative.MoxReceiptOpenDrawer(builder, (uint)pin, (uint)onMs, (uint)offMs));
            return this;
        }

        public Receipt Raw(byte[] bytes)
        {
            Checked("MoxReceiptAddRaw", MoxReceiptNative.MoxReceiptAddRaw(builder, bytes, (uint)bytes.Length));
            return this;
        }

        // ---- Images and symbols ----

        /// <summary>A PNG or JPEG file, widthDots across (0: its own width).</summary>
        public Receipt Image(string path, int widthDots = 0, ReceiptDither dither = ReceiptDither.FloydSteinberg)
        {
            Newer("MoxReceiptAddImageFile", () => MoxReceiptNative.MoxReceiptAddImageFile(builder, path, (uint)widthDots, (int)dither));
            return this;
        }

        /// <summary>A PNG or JPEG file's bytes.</summary>
        public Receipt Image(byte[] data, int widthDots = 0, ReceiptDither dither = ReceiptDither.FloydSteinberg)
        {
            Newer("MoxReceiptAddImageData", () => MoxReceiptNative.MoxReceiptAddImageData(builder, data, (uint)data.Length, (uint)widthDots, (int)dither));
            return this;
        }

        /// <summary>8-bit grey pixels (0 black, 255 white), rows stride bytes apart.</summary>
        public Receipt ImageGrey(byte[] pixels, int width, int height, int stride, int widthDots = 0,
                                 ReceiptDither dither = ReceiptDither.FloydSteinberg)
        {
            if (width <= 0 || height <= 0 || stride < width || pixels.Length < (long)stride * (height - 1) + width)
                throw new ArgumentException(pixels.Length + " bytes hold no " + width + " x " + height + " picture of stride " + stride);
            Newer("MoxReceiptAddImageGrey", () => MoxReceiptNative.MoxReceiptAddImageGrey(
                builder, pixels, (uint)width, (uint)height, (uint)stride, (uint)widthDots, (int)dither));
            return this;
        }

        public Receipt QrCode(string data, int moduleDots = 6, QrLevel level = QrLevel.M)
        {
            Newer("MoxReceiptAddQrCode", () => MoxReceiptNative.MoxReceiptAddQrCode(builder, Utf8(data), (uint)moduleDots, (int)level));
            return this;
        }

        public Receipt Pdf417(string data, int moduleDots = 3, int errorLevel = 2)
        {
            Newer("MoxReceiptAddPdf417", () => MoxReceiptNative.MoxReceiptAddPdf417(builder, Utf8(data), (uint)moduleDots, (uint)errorLevel));
            return this;
        }

        public Receipt Barcode(BarcodeType type, string data, int moduleDots = 2, int heightDots = 80,
                               BarcodeDigits digits = BarcodeDigits.Below)
        {
            Newer("MoxReceiptAddBarcode", () => MoxReceiptNative.MoxReceiptAddBarcode(
                builder, (int)type, Utf8(data), (uint)moduleDots, (uint)heightDots, (int)digits));
            return this;
        }

        // ---- The job ----

        public byte[] GetBytes()
        {
            uint size;
            Checked("MoxReceiptGetBytes", MoxReceiptNative.MoxReceiptGetBytes(builder, IntPtr.Zero, 0, out size));
            byte[] job = new byte[size];
            Checked("MoxReceiptGetBytes", MoxReceiptNative.MoxReceiptGetBytes(builder, job, size, out size));
            return job;
        }

        /// <summary>Sends the whole job to an open port; the job stays here.</summary>
        public void PrintTo(PrinterConnection printer)
        {
            Checked("MoxReceiptPrint", MoxReceiptNative.MoxReceiptPrint(builder, (int)printer.Kind, printer.Handle));
        }
    }
}
