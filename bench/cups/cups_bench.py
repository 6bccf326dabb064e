"""The CUPS backend against CUPS's own socket backend, side by side in one private scheduler.

Two comparisons, rounds interleaved (the order swapped each round), medians printed:
  - a 64 MiB job (raster images) to a plain listener that only counts bytes, the backend with
    confirm=off, since the socket backend confirms nothing either: from lp to the job completed,
    and at the listener from its first byte to the connection's end;
  - a small receipt to moxprint serve (instant): from lp to the job completed, the backend with
    confirm=off and with confirm=auto (its default: it asks the printer whether it printed).

Usage: cups_bench.py --backend PATH --moxprint PATH [--rounds N] [--size-mib M] [--receipts N]
(build/linux/bench/cups_bench passes the first two). Needs Debian's cups package for the socket
backend.
"""

import argparse
import os
import statistics
import sys
import time

sys.dont_write_bytecode = True  # nothing written into the source tree
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "tests",
                                "cups"))
from jobs import raster_block, text_job  # noqa: E402
from private_cups import CountingSink, PrivateCups, VirtualPrinter  # noqa: E402

SCHEME = "moxprint"
TRANSFER_GOAL = 1.1


def timed_job(cups, queue, **job):
    start = time.monotonic()
    job_id = cups.submit(queue, **job)
    cups.wait_for_completion(queue, job_id)
    return time.monotonic() - start


def interleaved(rounds, sides, run):
    """Runs run(side) for each side once a round, the order reversed every other round, and
    returns each side's times."""
    times = {side: [] for side in sides}
    for number in range(rounds):
        for side in sides if number % 2 == 0 else list(reversed(sides)):
            times[side].append(run(side))
    return times


def print_table(title, times, reference):
    print(title)
    print("  %-28s %10s %10s %10s %8s" % ("side", "median_ms", "min_ms", "max_ms", "ratio"))
    base = statistics.median(times[reference])
    for side, values in times.items():
        median = statistics.median(values)
        print("  %-28s %10.1f %10.1f %10.1f %8.3f" % (side, median * 1e3, min(values) * 1e3,
                                                      max(values) * 1e3, median / base))


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--backend", required=True)
    parser.add_argument("--moxprint", required=True)
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--size-mib", type=int, default=64)
    parser.add_argument("--receipts", type=int, default=20)
    arguments = parser.parse_args()

    sink = CountingSink()
    with PrivateCups({SCHEME: arguments.backend}) as cups:
        job_path = os.path.join(cups.root, "tmp", "large.bin")
        block = raster_block(1 << 20)
        with open(job_path, "wb") as job:
            for _ in range(arguments.size_mib):
                job.write(block)
        with open(job_path, "rb") as job:
            large = job.read()
        size = len(large)
        cups.add_queue("large_socket", "socket://127.0.0.1:%d" % sink.port)
        cups.add_queue("large_mox", "%s://127.0.0.1:%d/?confirm=off" % (SCHEME, sink.port))
        sides = {"socket": "large_socket", SCHEME + " confirm=off": "large_mox"}
        transfers = {side: [] for side in sides}

        def large_job(side):
            before = len(sink.counts())
            elapsed = timed_job(cups, sides[side], data=large)
            count, first, last = sink.counts()[before]
            if count != size:
                raise SystemExit("%s: the listener got %d bytes of %d" % (side, count, size))
            transfers[side].append(last - first)
            return elapsed

        print("CUPS %s MiB job, %d rounds" % (arguments.size_mib, arguments.rounds))
        totals = interleaved(arguments.rounds, list(sides), large_job)
        print_table("From lp to the job completed:", totals, "socket")
        print_table("At the listener, first byte to the end:", transfers, "socket")
        ratio = statistics.median(totals[SCHEME + " confirm=off"]) / statistics.median(
            totals["socket"])
        print("goal: at most %.1f from lp to completed: %s (%.3f)" % (
            TRANSFER_GOAL, "met" if ratio <= TRANSFER_GOAL else "NOT met", ratio))

        with VirtualPrinter(arguments.moxprint, os.path.join(cups.root, "tmp")) as printer:
            address = "127.0.0.1:%d" % printer.port
            cups.add_queue("receipt_socket", "socket://" + address)
            cups.add_queue("receipt_off", "%s://%s/?confirm=off" % (SCHEME, address))
            cups.add_queue("receipt_auto", "%s://%s/?confirm=auto" % (SCHEME, address))
            receipts = {"socket": "receipt_socket", SCHEME + " confirm=off": "receipt_off",
                        SCHEME + " confirm=auto": "receipt_auto"}
            receipt = text_job("bench", lines=30)
            times = interleaved(arguments.receipts, list(receipts),
                                lambda side: timed_job(cups, receipts[side], data=receipt))
            print_table("A %d-byte receipt to moxprint serve, from lp to the job completed "
                        "(%d rounds):" % (len(receipt), arguments.receipts), times, "socket")
    sink.close()


if __name__ == "__main__":
    main()
