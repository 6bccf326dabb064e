#include "MoxDll.h"

void MoxDllTest::Load() {
    library = std::make_unique<LoadedLibrary>(MoxDllFileName);
    ASSERT_TRUE(library->IsLoaded()) << MoxDllFileName << " did not load: " << GetLastError();
    bool complete = true;
    auto resolve = [&](auto& function, const char* name) {
        function = library->Resolve<std::remove_reference_t<decltype(function)>>(name);
        if (function == nullptr) {
            ADD_FAILURE() << MoxDllFileName << " exports no " << name;
            complete = false;
        }
    };
    resolve(api.OpenComW, "OpenComW");
    resolve(api.OpenComA, "OpenComA");
    resolve(api.ReadCom, "ReadCom");
    resolve(api.WriteCom, "WriteCom");
    resolve(api.CloseCom, "CloseCom");
    resolve(api.comportwrite, "comportwrite");
    resolve(api.OpenLptW, "OpenLptW");
    resolve(api.OpenLptA, "OpenLptA");
    resolve(api.ReadLpt, "ReadLpt");
    resolve(api.WriteLpt, "WriteLpt");
    resolve(api.CloseLpt, "CloseLpt");
    resolve(api.Lptportwrite, "Lptportwrite");
    resolve(api.OpenUsb, "OpenUsb");
    resolve(api.OpenUsbEx, "OpenUsbEx");
    resolve(api.WriteUsb, "WriteUsb");
    resolve(api.ReadUsb, "ReadUsb");
    resolve(api.CloseUsb, "CloseUsb");
    resolve(api.usbportwrite, "usbportwrite");
    resolve(api.InitNetSev, "InitNetSev");
    resolve(api.CloseNetServ, "CloseNetServ");
    resolve(api.ConnectNetPort, "ConnectNetPort");
    resolve(api.ConnectNetPortEx, "ConnectNetPortEx");
    resolve(api.WriteToNetPort, "WriteToNetPort");
    resolve(api.ReadFromNetPort, "ReadFromNetPort");
    resolve(api.CloseNetPor, "CloseNetPor");
    resolve(api.Netportwrite, "Netportwrite");
    resolve(api.SendStringA, "SendStringA");
    resolve(api.SendStringW, "SendStringW");
    resolve(api.SendHexByStringA, "SendHexByStringA");
    resolve(api.SendHexByStringW, "SendHexByStringW");
    resolve(api.SendCmd_CutPaper, "SendCmd_CutPaper");
    resolve(api.SendCmd_LineFeed, "SendCmd_LineFeed");
    ASSERT_TRUE(complete);
}

void MoxDllTest::Reload() {
    api = {};
    ASSERT_TRUE(library->Free());
    library.reset();
    ASSERT_NO_FATAL_FAILURE(Load());
}
