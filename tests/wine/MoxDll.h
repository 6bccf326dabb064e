#pragma once
// The DLL under test, loaded afresh for every test so that each starts with empty port tables,
// and its exports as typed function pointers found by name.

#include <gtest/gtest.h>

#include <memory>

#include "LoadedLibrary.h"
#include "MoxPrinterDll.h"

inline constexpr const char* MoxDllFileName = "MoxPrinterDll.dll";

struct MoxApi {
    decltype(&::OpenComW) OpenComW = nullptr;
    decltype(&::OpenComA) OpenComA = nullptr;
    decltype(&::ReadCom) ReadCom = nullptr;
    decltype(&::WriteCom) WriteCom = nullptr;
    decltype(&::CloseCom) CloseCom = nullptr;
    decltype(&::comportwrite) comportwrite = nullptr;
    decltype(&::OpenLptW) OpenLptW = nullptr;
    decltype(&::OpenLptA) OpenLptA = nullptr;
    decltype(&::ReadLpt) ReadLpt = nullptr;
    decltype(&::WriteLpt) WriteLpt = nullptr;
    decltype(&::CloseLpt) CloseLpt = nullptr;
    decltype(&::Lptportwrite) Lptportwrite = nullptr;
    decltype(&::OpenUsb) OpenUsb = nullptr;
    decltype(&::OpenUsbEx) OpenUsbEx = nullptr;
    decltype(&::WriteUsb) WriteUsb = nullptr;
    decltype(&::ReadUsb) ReadUsb = nullptr;
    decltype(&::CloseUsb) CloseUsb = nullptr;
    decltype(&::usbportwrite) usbportwrite = nullptr;
    decltype(&::InitNetSev) InitNetSev = nullptr;
    decltype(&::CloseNetServ) CloseNetServ = nullptr;
    decltype(&::ConnectNetPort) ConnectNetPort = nullptr;
    decltype(&::ConnectNetPortEx) ConnectNetPortEx = nullptr;
    decltype(&::WriteToNetPort) WriteToNetPort = nullptr;
    decltype(&::ReadFromNetPort) ReadFromNetPort = nullptr;
    decltype(&::CloseNetPor) CloseNetPor = nullptr;
    decltype(&::Netportwrite) Netportwrite = nullptr;
    decltype(&::SendStringA) SendStringA = nullptr;
    decltype(&::SendStringW) SendStringW = nullptr;
    decltype(&::SendHexByStringA) SendHexByStringA = nullptr;
    decltype(&::SendHexByStringW) SendHexByStringW = nullptr;
    decltype(&::SendCmd_CutPaper) SendCmd_CutPaper = nullptr;
    decltype(&::SendCmd_LineFeed) SendCmd_LineFeed = nullptr;
};

class MoxDllTest : public testing::Test {
  protected:
    void SetUp() override { ASSERT_NO_FATAL_FAILURE(Load()); }
    // Unloads the DLL and loads it again.
    void Reload();

    std::unique_ptr<LoadedLibrary> library;
    MoxApi api;

  private:
    void Load();
};
