// The tally the binding's test programs keep: each expectation met or said, then one summary.
using System;

static class Expectations
{
    static int passed, failed;

    public static void Expect(bool condition, string what)
    {
        if (condition) passed++;
        else
        {
            failed++;
            Console.WriteLine("FAIL: " + what);
        }
    }

    // An expectation met by reaching this point (the exception looked for was thrown).
    public static void Met()
    {
        passed++;
    }

    public static int Summary()
    {
        Console.WriteLine("{0} passed, {1} failed", passed, failed);
        return failed == 0 ? 0 : 1;
    }
}
