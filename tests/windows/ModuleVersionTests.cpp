// The module's version resource, read the way Windows itself reads it (Explorer's file
// properties, hosts' plug-in lists).
#include "HostedPlugin.h"

#include <gtest/gtest.h>

#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>

#include <string>
#include <vector>

namespace noteweft
{

namespace
{
// Builds the query path "\StringFileInfo\<block>\<name>" and copies the value up to its first
// null; a failed query or a zero length gives "<missing>", so an absent string fails as a readable
// mismatch rather than through a null pointer.
std::wstring versionString(std::vector<char>& info, const std::wstring& block, const wchar_t* name)
{
    void* value = nullptr;
    UINT length = 0;
    const auto path = L"\\StringFileInfo\\" + block + L"\\" + name;
    if (!VerQueryValueW(info.data(), path.c_str(), &value, &length) || length == 0)
        return L"<missing>";
    return std::wstring(static_cast<const wchar_t*>(value));
}

// The expectations compare std::string with string literals, so the wide text is converted through
// juce::String to give GoogleTest printable failure messages.
std::string narrow(const std::wstring& text)
{
    return juce::String(text.c_str()).toStdString();
}
} // namespace

TEST(WindowsModule, VersionResourceNamesProductCompanyAndVersion)
{
    const auto module = testhost::HostedPlugin::defaultBundle();
    ASSERT_TRUE(module.existsAsFile()) << module.getFullPathName();
    const auto path = module.getFullPathName().toWideCharPointer();

    // GetFileVersionInfoSizeW needs this out-parameter, and its value is not used.
    DWORD ignored = 0;
    const auto size = GetFileVersionInfoSizeW(path, &ignored);
    ASSERT_GT(size, 0u) << "the module has no version resource";
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(path, 0, size, info.data()));

    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedLength = 0;
    // The root path "\" returns the fixed-size block; its length is checked before any field is
    // read through the pointer.
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedLength));
    ASSERT_GE(fixedLength, sizeof(VS_FIXEDFILEINFO));
    EXPECT_EQ(fixed->dwSignature, 0xfeef04bdu);
    EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(3, 0)); // 0.3
    EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(0, 0)); // .0.0
    EXPECT_EQ(fixed->dwProductVersionMS, fixed->dwFileVersionMS);
    EXPECT_EQ(fixed->dwProductVersionLS, fixed->dwFileVersionLS);
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_DLL));

    // The string table is found through the translation the resource declares.
    struct Translation
    {
        WORD language;
        WORD codePage;
    };
    Translation* translation = nullptr;
    UINT translationLength = 0;
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\VarFileInfo\\Translation",
                               reinterpret_cast<void**>(&translation), &translationLength));
    ASSERT_GE(translationLength, sizeof(Translation));
    wchar_t block[9];
    // Language and code page each become four lowercase hex digits, for example 0x0409 and 0x04b0
    // give "040904b0"; the buffer holds those eight digits and the terminator. Only the first
    // translation pair is used.
    swprintf(block, 9, L"%04x%04x", translation->language, translation->codePage);

    const struct
    {
        const wchar_t* name;
        const char* expected;
    } strings[] = {{L"ProductName", "Noteweft"},
                   {L"FileDescription", "Noteweft"},
                   {L"CompanyName", "Quillmark"},
                   {L"FileVersion", "0.3.0"},
                   {L"ProductVersion", "0.3.0"}};
    // Each string is its own EXPECT, so one wrong value still lets the rest be checked; the
    // entry's name is added to the failure message.
    for (const auto& entry : strings)
        EXPECT_EQ(narrow(versionString(info, block, entry.name)), entry.expected) << narrow(entry.name);
}
} // namespace noteweft
