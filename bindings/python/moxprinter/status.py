"""What a printer says of itself: a status of named conditions, and the outcome of a confirmation."""

from .codes import Condition, ConfirmOutcome
from .errors import describe


class PrinterStatus:
    """The conditions a printer reported (a Condition flag), each also a property (status.paper_out),
    and raw, the printer's own four bytes."""

    __slots__ = ("conditions", "raw")

    def __init__(self, conditions, raw):
        self.conditions = Condition(conditions)
        self.raw = bytes(raw)

    @classmethod
    def from_record(cls, record):
        return cls(record.conditions, bytes(record.raw))

    def __contains__(self, condition):
        return bool(self.conditions & condition)

    def __eq__(self, other):
        return isinstance(other, PrinterStatus) and (self.conditions, self.raw) == (other.conditions, other.raw)

    def __hash__(self):
        return hash((self.conditions, self.raw))

    def names(self):
        """The conditions' names in lower case, in the order of their bits."""
        return [condition.name.lower().replace("_", " ") for condition in Condition if condition in self.conditions]

    def __str__(self):
        if not self.conditions and not any(self.raw):
            return "no status"
        return ", ".join(self.names() if Condition.ONLINE in self.conditions else ["offline"] + self.names())

    def __repr__(self):
        return "PrinterStatus(%r, raw=%s)" % (self.conditions, self.raw.hex(" "))


def _condition_property(condition):
    return property(lambda status: condition in status, doc="Whether the printer reports %s." % condition.name)


for _condition in Condition:
    setattr(PrinterStatus, _condition.name.lower(), _condition_property(_condition))


class Confirmation:
    """outcome, a ConfirmOutcome; status, the last status the printer gave (the reason when
    NOT_PRINTED; no conditions and zero bytes when it gave none)."""

    __slots__ = ("outcome", "status")

    def __init__(self, outcome, status):
        self.outcome = ConfirmOutcome(outcome)
        self.status = status

    @property
    def printed(self):
        return self.outcome == ConfirmOutcome.PRINTED

    def __str__(self):
        text = self.outcome.name.lower().replace("_", " ")
        if self.outcome == ConfirmOutcome.NOT_PRINTED:
            return "%s: %s" % (text, self.status)
        return "%s (%s)" % (text, describe("ConfirmPrinted", int(self.outcome)))

    def __repr__(self):
        return "Confirmation(%s, %r)" % (self.outcome.name, self.status)
