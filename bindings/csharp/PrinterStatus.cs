// What a printer says of itself, as objects: a status of named conditions, and the outcome of a
// confirmation with the status that explains it.
using System;
using System.Collections.Generic;

namespace MoxPrinterDll
{
    /// <summary>The conditions a printer reported, by name, and its own four bytes.</summary>
    public sealed class PrinterStatus
    {
        public PrinterCondition Conditions { get; private set; }
        /// <summary>The answers to DLE EOT 1 to 4, the automatic status block, or (after a
        /// confirmation that read no status) zeros.</summary>
        public byte[] Raw { get; private set; }

        public PrinterStatus(PrinterCondition conditions, byte[] raw)
        {
            Conditions = conditions;
            Raw = (byte[])raw.Clone();
        }

        internal PrinterStatus(MoxPrinterStatus record)
            : this((PrinterCondition)record.Conditions, record.Raw ?? new byte[4])
        {
        }

        public bool Has(PrinterCondition condition) { return (Conditions & condition) == condition; }

        public bool Online { get { return Has(PrinterCondition.Online); } }
        public bool DrawerSignal { get { return Has(PrinterCondition.DrawerSignal); } }
        public bool CoverOpen { get { return Has(PrinterCondition.CoverOpen); } }
        public bool PaperFedByButton { get { return Has(PrinterCondition.PaperFedByButton); } }
        public bool Error { get { return Has(PrinterCondition.Error); } }
        public bool PaperNearEnd { get { return Has(PrinterCondition.PaperNearEnd); } }
        public bool PaperOut { get { return Has(PrinterCondition.PaperOut); } }
        public bool CutterError { get { return Has(PrinterCondition.CutterError); } }
        public bool UnrecoverableError { get { return Has(PrinterCondition.UnrecoverableError); } }
        public bool RecoverableError { get { return Has(PrinterCondition.RecoverableError); } }

        /// <summary>"online, paper near end", "offline, cover open", or "no status".</summary>
        public override string ToString()
        {
            if (Conditions == 0 && Array.TrueForAll(Raw, b => b == 0)) return "no status";
            List<string> names = new List<string>();
            if (!Online) names.Add("offline");
            foreach (PrinterCondition condition in Enum.GetValues(typeof(PrinterCondition)))
                if (Has(condition)) names.Add(Words(condition.ToString()));
            return string.Join(", ", names);
        }

        // PaperNearEnd as "paper near end".
        internal static string Words(string pascalCase)
        {
            System.Text.StringBuilder words = new System.Text.StringBuilder();
            foreach (char c in pascalCase)
            {
                if (char.IsUpper(c) && words.Length > 0) words.Append(' ');
                words.Append(char.ToLowerInvariant(c));
            }
            return words.ToString();
        }
    }

    /// <summary>What ConfirmPrinted learnt of the job sent before it.</summary>
    public sealed class Confirmation
    {
        public ConfirmOutcome Outcome { get; private set; }
        /// <summary>The last status the printer gave: the reason when the outcome is NotPrinted.</summary>
        public PrinterStatus Status { get; private set; }

        public Confirmation(ConfirmOutcome outcome, PrinterStatus status)
        {
            Outcome = outcome;
            Status = status;
        }

        public bool Printed { get { return Outcome == ConfirmOutcome.Printed; } }

        /// <summary>"printed (...)", or "not printed: online, paper out".</summary>
        public override string ToString()
        {
            string outcome = PrinterStatus.Words(Outcome.ToString());
            if (Outcome == ConfirmOutcome.NotPrinted) return outcome + ": " + Status;
            return outcome + " (" + MoxResultMeanings.Describe("ConfirmPrinted", (int)Outcome, PortKind.Net) + ")";
        }
    }
}
