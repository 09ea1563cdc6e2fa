// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// What a library says about itself in DSLibraryInfo.xml, at its top: its name, its version and
// the cover art that Decent Sampler's file browser shows for it.
#include <juce_core/juce_core.h>

#include <optional>
#include <string>

namespace sorvane
{
    /** The library's information at its top, as Decent Sampler looks for it. */
    extern const char* const libraryInfoFileName;

    /** The version a library has when none is given. */
    extern const char* const defaultLibraryVersion;

    /** A library's name, version and cover, as DSLibraryInfo.xml gives them. */
    struct LibraryInfo
    {
        juce::String name;
        juce::String version { defaultLibraryVersion }; ///< major.minor.patch, as Decent Sampler reads it
        juce::File coverImage; ///< a PNG or JPEG file; none for a library without a cover
    };

    /** Why a library's information cannot go into a library, with the values its words need. */
    struct LibraryInfoRefusal
    {
        enum class Kind
        {
            version, ///< value: the version, which is not three whole numbers parted by dots
            coverIsFolder, ///< value: the cover's path
            coverNotNamedAsImage, ///< value: the cover's path, not named .png, .jpg or .jpeg
            coverNotWhatItsNameSays, ///< value: the cover's path; imageKind: "PNG" or "JPEG", as named
            coverUnreadable ///< value: the cover's path; reason: the system's
        };

        Kind kind = Kind::version;
        juce::String value, imageKind, reason;
    };

    /** Why this information cannot go into a library, or nothing where it can: the version must be
    three whole numbers parted by dots, and the cover, where there is one, a PNG or JPEG file,
    named so, whose first bytes say that it is one. The cover's first bytes are read here; its
    whole is read only when the library is written.
*/
    std::optional<LibraryInfoRefusal> checkLibraryInfo (const LibraryInfo& info);

    /** The words the front ends show for a refusal. */
    juce::String describeLibraryInfoRefusal (const LibraryInfoRefusal& refusal);

    /** The name the cover has inside the library, beside DSLibraryInfo.xml, whatever its file is
    called ("CoverArt.png" or "CoverArt.jpg"); empty for a library without one.
*/
    juce::String getCoverArtEntryName (const LibraryInfo& info);

    /** DSLibraryInfo.xml for this information, with carriage returns and line feeds as the presets
    have them; the cover is named only when there is one, so a library without one has the bytes
    it always had.
*/
    std::string makeLibraryInfo (const LibraryInfo& info);
} // namespace sorvane
