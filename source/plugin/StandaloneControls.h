#pragma once

#include "plugin/OnScreenKeys.h"
#include "plugin/OwnTransport.h"

#include <atomic>
#include <cstdint>

namespace noteweft
{

/** What the Standalone's editor drives and watches besides the settings: its own transport,
    the keys of its on-screen keyboard, and the count of blocks processed (which stands still
    while no audio device runs). All empty in a plug-in, whose strip only shows. */
struct StandaloneControls
{
    OwnTransport* transport = nullptr;
    OnScreenKeys* keys = nullptr;
    const std::atomic<std::uint32_t>* blocksProcessed = nullptr;

    bool isActive() const noexcept
    {
        return transport != nullptr && keys != nullptr && blocksProcessed != nullptr;
    }
};
} // namespace noteweft
