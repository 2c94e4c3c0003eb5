/*
 * Supplies the About dialog's text. It combines a heading with the plugin name in upper case, a
 * line with the version and build identifier, and a fixed licence notice covering the program,
 * JUCE and its SHA-1 code. The string is assembled once, and each call returns a reference to it
 * rather than a fresh copy.
 */
#include "gui/AboutText.h"

namespace noteweft
{

namespace
{
// The notice starts with a newline, so a blank line separates it from the version line it is
// appended to.
const char* const licenceNotice =
    "\n"
    "Copyright (C) Quillmark.\n"
    "\n"
    "Noteweft is free software: you can redistribute it and/or modify it under the terms "
    "of the GNU General Public License as published by the Free Software Foundation, "
    "either version 3 of the License, or (at your option) any later version.\n"
    "\n"
    "Noteweft is distributed in the hope that it will be useful, but WITHOUT ANY "
    "WARRANTY; without even the implied warranty of MERCHANTABILITY or FITNESS FOR A "
    "PARTICULAR PURPOSE. See the GNU General Public License for more details. You should "
    "have received a copy of the GNU General Public License along with Noteweft; if not, "
    "see the GNU licenses page of the Free Software Foundation.\n"
    "\n"
    "JUCE\n"
    "Noteweft is built with the JUCE framework, copyright (c) Raw Material Software "
    "Limited, used under the terms of the GNU General Public License version 3. The "
    "JUCE modules juce_audio_basics, juce_audio_devices, juce_core and juce_events are "
    "also available under the ISC licence. VST is a registered trademark of Steinberg "
    "Media Technologies GmbH; the VST3 SDK parts that JUCE includes are used under their "
    "own licence terms.\n"
    "\n"
    "SHA-1\n"
    "The SHA-1 digest that makes the random note choices reproducible is Quillmark's own "
    "implementation of the algorithm published in FIPS 180-4. It is part of Noteweft and "
    "is distributed under the same terms. It is used only to derive repeatable random "
    "numbers, not for security.\n";

// Built once, when the module is loaded.
const juce::String aboutText = juce::String("      ") + juce::String(JucePlugin_Name).toUpperCase() +
                               "    \n" + "Version " + JucePlugin_VersionString + " (" + NOTEWEFT_BUILD_ID +
                               ")\n" + licenceNotice;
} // namespace

// Callers get a reference to the shared string, so displaying it copies nothing here, and every
// call sees the same text.
const juce::String& getAboutText()
{
    return aboutText;
}
} // namespace noteweft
