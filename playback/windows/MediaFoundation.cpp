#include "playback/windows/MediaFoundation.h"

#include "playback/windows/ComOnThisThread.h"
#include "playback/windows/SystemLibrary.h"

#include <windows.h>
#include <mfapi.h>
#include <mftransform.h>
#include <objbase.h>

namespace {

// Each library is found in the system's folder before its first call (SystemLibrary.h):
// where one is missing the song is refused instead of the process ending.
std::string Started()
{
    if (!LoadSystemLibrary(L"mfplat.dll") || !LoadSystemLibrary(L"mfreadwrite.dll"))
        return "this Windows has no Media Foundation, its media decoders (an N edition needs its Media Feature Pack), "
               "so only Ogg Vorbis songs play here";
    if (!EnterComOnThisThread())
        return "Windows' media decoders could not be started (COM refused)";
    // Lite: local files only, without the network's sockets.
    if (FAILED(MFStartup(MF_VERSION, MFSTARTUP_LITE)))
        return "Windows' media decoders could not be started";
    return {};
}

} // namespace

std::string StartMediaFoundation()
{
    // A function's static is made once, by whichever thread comes first, while the others wait.
    static const std::string problem = Started();
    if (!problem.empty())
        return problem;
    // Each thread that calls into it needs COM of its own.
    if (!EnterComOnThisThread())
        return "Windows' media decoders cannot be used from this thread (COM refused)";
    return {};
}

bool MediaFoundationDecodes(const GUID& subtype)
{
    if (!StartMediaFoundation().empty())
        return false;
    MFT_REGISTER_TYPE_INFO input{MFMediaType_Audio, subtype};
    IMFActivate** found = nullptr;
    UINT32 count = 0;
    if (FAILED(MFTEnumEx(MFT_CATEGORY_AUDIO_DECODER, MFT_ENUM_FLAG_SYNCMFT | MFT_ENUM_FLAG_ASYNCMFT | MFT_ENUM_FLAG_LOCALMFT | MFT_ENUM_FLAG_SORTANDFILTER,
                         &input, nullptr, &found, &count)))
        return false;
    for (UINT32 i = 0; i < count; ++i)
        found[i]->Release();
    CoTaskMemFree(found);
    return count > 0;
}
