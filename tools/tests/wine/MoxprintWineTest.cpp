// moxprint.exe under Wine: its help, print jobs to a listener of the test's own (two compared
// byte for byte with the Linux build's), a refused port, the demo, and the web bridge. moxprint.exe
// sits beside this program.

#include <gtest/gtest.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>

namespace {

struct Finished {
    DWORD exitCode = 0;
    std::string output;  // standard output and standard error, as they came
};

std::wstring ProgramFolder() {
    wchar_t path[MAX_PATH];
    const DWORD size = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path, size);
    return folder.substr(0, folder.find_last_of(L"\\/") + 1);
}

// moxprint.exe started with the arguments, its standard output and error into one pipe.
struct Started {
    PROCESS_INFORMATION process{};
    HANDLE output = nullptr;
    bool running = false;
};

Started StartMoxprint(const std::wstring& arguments) {
    SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
    HANDLE writeEnd = nullptr;
    Started started;
    EXPECT_TRUE(CreatePipe(&started.output, &writeEnd, &inherit, 0));
    SetHandleInformation(started.output, HANDLE_FLAG_INHERIT, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdOutput = writeEnd;
    startup.hStdError = writeEnd;
    startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
    const std::wstring program = ProgramFolder() + L"moxprint.exe";
    std::wstring commandLine = L"\"" + program + L"\" " + arguments;
    started.running = CreateProcessW(program.c_str(), commandLine.data(), nullptr, nullptr, TRUE, 0,
                                     nullptr, nullptr, &startup, &started.process);
    CloseHandle(writeEnd);
    EXPECT_TRUE(started.running) << "cannot start moxprint.exe, error " << GetLastError();
    return started;
}

// Reads the rest of its output after `before` and waits for it to end.
Finished Finish(Started& started, std::string before = {}) {
    Finished finished;
    finished.output = std::move(before);
    if (started.running) {
        char buffer[4096];
        DWORD count = 0;
        while (ReadFile(started.output, buffer, sizeof buffer, &count, nullptr) && count > 0)
            finished.output.append(buffer, count);
        WaitForSingleObject(started.process.hProcess, INFINITE);
        GetExitCodeProcess(started.process.hProcess, &finished.exitCode);
        CloseHandle(started.process.hProcess);
        CloseHandle(started.process.hThread);
    }
    CloseHandle(started.output);
    return finished;
}

// DLE EOT 1, which moxprint asks before a job.
const std::string StatusAsked("\x10\x04\x01", 3);

// GS I n of the virtual printer's model: its model, type and ROM IDs, maker and model names.
std::string IdAnswer(unsigned char n) {
    switch (n) {
        case 1:
            return "\x20";
        case 2:
            return "\x02";
        case 3:
            return "\x10";
        case 66:
            return std::string("_MoxPrinter", 11) + '\0';
        case 67:
            return std::string("_MOX-T80 virtual", 16) + '\0';
        default:
            return "";
    }
}

// Runs moxprint.exe with the arguments and waits for it to end.
Finished RunMoxprint(const std::wstring& arguments) {
    Started started = StartMoxprint(arguments);
    return Finish(started);
}

// What a healthy printer answers to the requests in `received` from `at` on: a status byte for
// each DLE EOT n, its IDs for GS I n, the process ID answer for each GS ( H 48. Moves `at` past
// what it answered.
std::string Answers(const std::string& received, std::size_t& at) {
    std::string answers;
    while (at < received.size()) {
        if (received.compare(at, 2, "\x10\x04") == 0) {
            if (received.size() < at + 3) break;
            answers += '\x12';
            at += 3;
        } else if (received.compare(at, 2, "\x1dI") == 0) {
            if (received.size() < at + 3) break;
            answers += IdAnswer(static_cast<unsigned char>(received[at + 2]));
            at += 3;
        } else if (received.compare(at, 3, "\x1d(H") == 0) {
            if (received.size() < at + 11) break;
            answers += "\x37\x22" + received.substr(at + 7, 4) + '\0';
            at += 11;
        } else {
            ++at;
        }
    }
    return answers;
}

// A printer of the test's own on a free loopback port: it keeps what one connection sends, and
// when `answering`, answers as a healthy printer that prints at once.
class Listener {
  public:
    explicit Listener(bool answering = false) {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        socket_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int size = sizeof address;
        bind(socket_, reinterpret_cast<sockaddr*>(&address), size);
        listen(socket_, 1);
        getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
        reader_ = std::thread([this, answering] {
            const SOCKET connection = accept(socket_, nullptr, nullptr);
            if (connection == INVALID_SOCKET) return;
            char buffer[4096];
            std::size_t answered = 0;
            for (int got; (got = recv(connection, buffer, sizeof buffer, 0)) > 0;) {
                received_.append(buffer, got);
                const std::string answers = answering ? Answers(received_, answered) : "";
                if (!answers.empty())
                    send(connection, answers.data(), static_cast<int>(answers.size()), 0);
            }
            closesocket(connection);
        });
    }
    ~Listener() {
        closesocket(socket_);
        if (reader_.joinable()) reader_.join();
        WSACleanup();
    }

    unsigned Port() const { return port_; }
    // Once the connection has closed.
    const std::string& Received() {
        reader_.join();
        return received_;
    }

  private:
    SOCKET socket_;
    unsigned port_ = 0;
    std::thread reader_;
    std::string received_;
};

TEST(MoxprintTest, EveryCommandHasHelp) {
    for (const wchar_t* command : {L"", L"demo ", L"print ", L"status ", L"discover ", L"usb-list ",
                                   L"serve ", L"render ", L"bridge "}) {
        const Finished help = RunMoxprint(std::wstring(command) + L"--help");
        EXPECT_EQ(help.exitCode, 0u) << help.output;
        EXPECT_NE(help.output.find("Usage: moxprint"), std::string::npos) << help.output;
    }
}

TEST(MoxprintTest, PrintsANetworkJobByteForByte) {
    Listener printer;
    const Finished job = RunMoxprint(
        L"print --to net:127.0.0.1:" + std::to_wstring(printer.Port()) +
        L" --profile \"MOX-T80 virtual\" --text \"Gr\u00fc\u00dfe\" --codepage 858 --cut partial");
    EXPECT_EQ(job.exitCode, 0u) << job.output;
    // Whether the printer can print (unanswered here), reset, code table 19 (code page 858), the
    // text and its line feed, the cut.
    EXPECT_EQ(printer.Received(), StatusAsked + std::string("\x1b@\x1bt\x13Gr\x81\xe1"
                                                            "e\n\x1dV\x01"));
}

// A job and the bytes the Linux build sends for it (tools/tests/fixtures, held to the Linux build
// by its own test, which also reads the drawn QR code back with zbar), named by environment
// variables of the test's set-up (tests/CMakeLists.txt).
struct ReferenceJob {
    const char* name;
    const char* jobVariable;
    const char* bytesVariable;
    bool printersQrCommand;  // GS ( k, or a QR code drawn as a raster image
};

constexpr ReferenceJob ReferenceJobs[] = {
    {"an image and the printer's QR code", "MOX_IMAGE_QR_JOB", "MOX_REFERENCE_JOB_FILE", true},
    {"a QR code drawn for a printer without the QR command", "MOX_QR_IMAGE_JOB",
     "MOX_QR_IMAGE_JOB_FILE", false},
};

TEST(MoxprintTest, ReferenceJobsAreByteForByteTheLinuxBuilds) {
    for (const ReferenceJob& reference : ReferenceJobs) {
        SCOPED_TRACE(reference.name);
        const char* job = std::getenv(reference.jobVariable);
        const char* linuxJob = std::getenv(reference.bytesVariable);
        ASSERT_TRUE(job && linuxJob) << "run this test through ctest";
        std::ifstream file(std::filesystem::path(ProgramFolder()) / linuxJob, std::ios::binary);
        ASSERT_TRUE(file) << "no " << linuxJob;
        const std::string expected((std::istreambuf_iterator<char>(file)), {});

        Listener printer;
        const Finished print =
            RunMoxprint(L"print --to net:127.0.0.1:" + std::to_wstring(printer.Port()) + L" " +
                        std::wstring(job, job + std::strlen(job)));
        EXPECT_EQ(print.exitCode, 0u) << print.output;
        const std::string& received = printer.Received();
        // A raster image (GS v 0) is in both: the picture, or the QR code drawn.
        EXPECT_NE(received.find("\x1dv0"), std::string::npos);
        EXPECT_EQ(received.find("\x1d(k") != std::string::npos, reference.printersQrCommand);
        EXPECT_EQ(received.size(), expected.size());
        EXPECT_TRUE(received == expected) << "the bytes differ from the Linux build's";
    }
}

TEST(MoxprintTest, ConfirmsWhatThePrinterSaysItPrinted) {
    Listener printer(true);
    const Finished job = RunMoxprint(L"print --to net:127.0.0.1:" +
                                     std::to_wstring(printer.Port()) + L" --text x --confirm");
    EXPECT_EQ(job.exitCode, 0u) << job.output;
    EXPECT_NE(job.output.find("moxprint: printed"), std::string::npos) << job.output;
    // Whether the printer can print, the job (reset, code table, the text), then the process ID
    // request it was confirmed with.
    const std::string request = StatusAsked + std::string(
                                                  "\x1b@\x1bt\x13x\n\x1d(H\x06\x00"
                                                  "00",
                                                  14);
    EXPECT_EQ(printer.Received().substr(0, request.size()), request);
}

// Only the address given is tried, and not this machine's COM and LPT ports.
TEST(MoxprintTest, DiscoversANetworkPrinterAndItsProfile) {
    Listener printer(true);
    const Finished scan = RunMoxprint(L"discover --only-given --net 127.0.0.1 --port " +
                                      std::to_wstring(printer.Port()) + L" --json");
    EXPECT_EQ(scan.exitCode, 0u) << scan.output;
    const std::string to = "\"to\": \"net:127.0.0.1:" + std::to_string(printer.Port()) + "\"";
    for (const std::string& member :
         {to, std::string("\"model\": \"MOX-T80 virtual\""),
          std::string("\"profile\": \"MOX-T80 virtual\""), std::string("\"status\": \"online\"")})
        EXPECT_NE(scan.output.find(member), std::string::npos) << member << " in " << scan.output;

    const Finished nothing = RunMoxprint(L"discover --only-given --net 127.0.0.1 --port 1");
    EXPECT_EQ(nothing.exitCode, 12u) << nothing.output;
    EXPECT_NE(nothing.output.find("No printer found."), std::string::npos) << nothing.output;
}

TEST(MoxprintTest, APrinterThatAnswersNothingLeavesItUnknown) {
    Listener printer;
    const Finished job =
        RunMoxprint(L"print --to net:127.0.0.1:" + std::to_wstring(printer.Port()) +
                    L" --text x --confirm --wait 0 --timeout 1000");
    EXPECT_EQ(job.exitCode, 5u) << job.output;
    EXPECT_NE(job.output.find("unknown: the printer did not answer"), std::string::npos)
        << job.output;
}

TEST(MoxprintTest, ConfirmOnAParallelPortIsAUsageError) {
    const Finished job = RunMoxprint(L"print --to lpt:LPT1 --text x --confirm");
    EXPECT_EQ(job.exitCode, 2u) << job.output;
    EXPECT_NE(job.output.find("--confirm reads the printer's answer"), std::string::npos)
        << job.output;
}

TEST(MoxprintTest, RefusedPortExitsWithTheLibrarysResult) {
    const Finished job = RunMoxprint(L"print --to net:127.0.0.1:1 --text x --timeout 300");
    EXPECT_EQ(job.exitCode, 1u) << job.output;
    EXPECT_NE(job.output.find("ConnectNetPort returned -3"), std::string::npos) << job.output;
}

TEST(MoxprintTest, AMissingSerialPortIsToldOfAsWindowsSaysWhy) {
    const Finished job = RunMoxprint(L"print --to com:COM99 --text x");
    EXPECT_EQ(job.exitCode, 1u) << job.output;
    EXPECT_NE(job.output.find("OpenComW returned -1"), std::string::npos) << job.output;
    EXPECT_NE(job.output.find("; COM99: no such device"), std::string::npos) << job.output;
}

TEST(MoxprintTest, UsageErrorExitsTwo) {
    const Finished job = RunMoxprint(L"print --to serial:COM1 --text x");
    EXPECT_EQ(job.exitCode, 2u) << job.output;
    EXPECT_NE(job.output.find("unknown port kind 'serial'"), std::string::npos) << job.output;
}

// The QR encoder's own limits reach the user as on Linux, before any connection.
TEST(MoxprintTest, QrImageWiderThanThePaperIsAUsageError) {
    const Finished job =
        RunMoxprint(L"print --to net:127.0.0.1:1 --qr x --qr-image --qr-size 16 --paper 58");
    EXPECT_EQ(job.exitCode, 2u) << job.output;
    EXPECT_NE(job.output.find("wider than the paper's 384"), std::string::npos) << job.output;
}

TEST(MoxprintTest, DemoPrintsTheReceipt) {
    const Finished demo = RunMoxprint(L"demo");
    EXPECT_EQ(demo.exitCode, 0u) << demo.output;
    EXPECT_NE(demo.output.find("status byte 0x12: online"), std::string::npos) << demo.output;
    EXPECT_NE(demo.output.find("partial cut"), std::string::npos) << demo.output;
    // Its picture goes into the folder it runs in, as on Linux.
    const std::filesystem::path picture =
        std::filesystem::path(ProgramFolder()) / "moxprint-demo.png";
    EXPECT_NE(demo.output.find("The picture of the receipt: moxprint-demo.png, 640 x"),
              std::string::npos)
        << demo.output;
    EXPECT_TRUE(std::filesystem::exists(picture));
    std::filesystem::remove(picture);
}

TEST(MoxprintTest, RendersAJobAsTextAndAsAPicture) {
    const char bytes[] =
        "\x1b@\x1b"
        "a\x01Windows job\n\x1dV\x00";
    const std::string job(bytes, sizeof bytes - 1);
    // moxprint.exe runs in its own folder, so the job goes there.
    const std::filesystem::path folder(ProgramFolder());
    const std::filesystem::path jobFile = folder / "render-job.bin";
    std::ofstream(jobFile, std::ios::binary) << job;
    const Finished text = RunMoxprint(L"render render-job.bin");
    EXPECT_EQ(text.exitCode, 0u) << text.output;
    EXPECT_NE(text.output.find("|                  Windows job                   |"),
              std::string::npos)
        << text.output;
    // What the pictures hold is picture-wine-test.sh's; here each command writes its file.
    struct Drawn {
        const wchar_t* asked;
        const char* said;
        const char* file;
    };
    for (const Drawn& drawn :
         {Drawn{L"render render-job.bin --png job.png", "drawn in job.png, 640 x", "job.png"},
          Drawn{L"demo --png demo.png", "The picture of the receipt: demo.png, 640 x",
                "demo.png"}}) {
        const Finished picture = RunMoxprint(drawn.asked);
        EXPECT_EQ(picture.exitCode, 0u) << picture.output;
        EXPECT_NE(picture.output.find(drawn.said), std::string::npos) << picture.output;
        EXPECT_TRUE(std::filesystem::exists(folder / drawn.file)) << drawn.file;
        std::filesystem::remove(folder / drawn.file);
    }
    std::filesystem::remove(jobFile);
}

// One HTTP/1.1 request to 127.0.0.1:port, closed after its answer; the whole answer.
std::string HttpExchange(unsigned port, const std::string& request) {
    const SOCKET connection = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(static_cast<u_short>(port));
    std::string answer;
    if (connect(connection, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
        send(connection, request.data(), static_cast<int>(request.size()), 0);
        char buffer[4096];
        for (int got; (got = recv(connection, buffer, sizeof buffer, 0)) > 0;)
            answer.append(buffer, got);
    }
    closesocket(connection);
    return answer;
}

constexpr const char* Page = "http://localhost:8000";

// moxprint.exe bridge on a free loopback port with a configuration of the test's own; stopped
// (as a service manager would) on destruction.
class Bridge {
  public:
    explicit Bridge(const std::string& config) {
        configFile_ = std::filesystem::path(ProgramFolder()) / "bridge-wine-test.json";
        std::ofstream(configFile_) << config;
        started_ = StartMoxprint(L"bridge --listen 127.0.0.1:0 --foreground --config \"" +
                                 configFile_.wstring() + L"\"");
        // Its first line names the port it took.
        const std::string listening = "listening on http://127.0.0.1:";
        char buffer[512];
        DWORD count = 0;
        while (output_.find(';', output_.find(listening)) == std::string::npos &&
               ReadFile(started_.output, buffer, sizeof buffer, &count, nullptr) && count > 0)
            output_.append(buffer, count);
        const std::size_t at = output_.find(listening);
        if (at != std::string::npos) port_ = std::atoi(output_.c_str() + at + listening.size());
    }
    ~Bridge() {
        if (started_.running) TerminateProcess(started_.process.hProcess, 0);
        Finish(started_);
        std::filesystem::remove(configFile_);
    }

    unsigned Port() const { return port_; }
    const std::string& Output() const { return output_; }

    std::string Request(const std::string& method, const std::string& path,
                        const std::string& body = {}) const {
        return HttpExchange(
            port_, method + " " + path + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port_) +
                       "\r\nOrigin: " + Page +
                       "\r\nContent-Type: application/json\r\nContent-Length: " +
                       std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body);
    }

  private:
    std::filesystem::path configFile_;
    Started started_;
    std::string output_;
    unsigned port_ = 0;
};

std::string PrinterConfig(unsigned printerPort) {
    return std::string(R"({"origins": [")") + Page +
           R"("], "printers": {"counter": {"to": "net:127.0.0.1:)" + std::to_string(printerPort) +
           R"("}}})";
}

TEST(MoxprintBridgeTest, APageIsAnsweredAndItsRawJobPrinted) {
    Listener printer(true);
    std::string answer;
    {
        const Bridge bridge(PrinterConfig(printer.Port()));
        ASSERT_NE(bridge.Port(), 0u) << bridge.Output();
        const std::string printers = bridge.Request("GET", "/v1/printers");
        EXPECT_EQ(printers.rfind("HTTP/1.1 200", 0), 0u) << printers;
        EXPECT_NE(printers.find(R"("name":"counter")"), std::string::npos) << printers;
        // "\x1b@Wine bridge\n" in base64.
        answer = bridge.Request("POST", "/v1/printers/counter/jobs",
                                R"({"raw": "G0BXaW5lIGJyaWRnZQo="})");
    }
    EXPECT_EQ(answer.rfind("HTTP/1.1 200", 0), 0u) << answer;
    EXPECT_NE(answer.find("Access-Control-Allow-Origin: " + std::string(Page)), std::string::npos)
        << answer;
    EXPECT_NE(answer.find(R"("outcome":"printed")"), std::string::npos) << answer;
    const std::string& received = printer.Received();
    EXPECT_NE(received.find("\x1b@Wine bridge\n"), std::string::npos) << received;
}

TEST(MoxprintBridgeTest, OtherOriginsAndTlsAreRefused) {
    Listener printer;
    {
        const Bridge bridge(PrinterConfig(printer.Port()));
        ASSERT_NE(bridge.Port(), 0u) << bridge.Output();
        const std::string refused =
            HttpExchange(bridge.Port(),
                         "GET /v1/printers HTTP/1.1\r\nHost: 127.0.0.1\r\nOrigin: "
                         "http://elsewhere.example\r\nConnection: close\r\n\r\n");
        EXPECT_EQ(refused.rfind("HTTP/1.1 403", 0), 0u) << refused;
        EXPECT_NE(refused.find("origin-not-allowed"), std::string::npos) << refused;
    }
    const std::filesystem::path config =
        std::filesystem::path(ProgramFolder()) / "bridge-wine-tls.json";
    std::ofstream(config) << R"({"tls": {"certificate": "c.pem", "key": "k.pem"}})";
    const Finished tls =
        RunMoxprint(L"bridge --listen 127.0.0.1:0 --config \"" + config.wstring() + L"\"");
    std::filesystem::remove(config);
    EXPECT_NE(tls.exitCode, 0u) << tls.output;
    EXPECT_NE(tls.output.find("this build of moxprint has no TLS"), std::string::npos)
        << tls.output;
}

}  // namespace
