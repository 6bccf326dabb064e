// The failures of the calls that ask the printer, each its own exception, so that a caller can
// catch the printer's silence apart from a broken port or its own mistake.
namespace MoxPrinterDll
{
    public class UnknownKindException : MoxPrinterException
    {
        public UnknownKindException(string call, int code, PortKind kind) : base(call, code, kind) { }
    }

    public class NoStatusException : MoxPrinterException
    {
        public NoStatusException(string call, int code, PortKind kind) : base(call, code, kind) { }
    }

    public class BadHandleException : MoxPrinterException
    {
        public BadHandleException(string call, int code, PortKind kind) : base(call, code, kind) { }
    }

    public class BadTimeoutException : MoxPrinterException
    {
        public BadTimeoutException(string call, int code, PortKind kind) : base(call, code, kind) { }
    }

    public class NoAnswerException : MoxPrinterException
    {
        public NoAnswerException(string call, int code, PortKind kind) : base(call, code, kind) { }
    }

    public class PortFailedException : MoxPrinterException
    {
        public PortFailedException(string call, int code, PortKind kind) : base(call, code, kind) { }
    }

    public static class StatusErrors
    {
        /// <summary>The exception for code as the result of a status call.</summary>
        public static MoxPrinterException For(string call, int code, PortKind kind)
        {
            switch (code)
            {
                case MoxResult.KindUnknown: return new UnknownKindException(call, code, kind);
                case MoxResult.ReplyNoStatus: return new NoStatusException(call, code, kind);
                case MoxResult.ReplyBadHandle: return new BadHandleException(call, code, kind);
                case MoxResult.ReplyBadTimeout: return new BadTimeoutException(call, code, kind);
                case MoxResult.ReplyNoAnswer: return new NoAnswerException(call, code, kind);
                case MoxResult.ReplyPortFailed: return new PortFailedException(call, code, kind);
                default: return new MoxPrinterException(call, code, kind);
            }
        }
    }
}
