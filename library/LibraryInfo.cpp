// SPDX-License-Identifier: GPL-3.0-or-later
#include "LibraryInfo.h"

#include "files/PresetFileWriter.h"

#include <cstring>
#include <limits>

namespace sorvane
{
    const char* const libraryInfoFileName = "DSLibraryInfo.xml";
    const char* const defaultLibraryVersion = "1.0.0";

    namespace
    {
        struct ImageKind
        {
            const char* name; ///< as a message says it
            const char* entryName;
            const unsigned char* signature;
            size_t signatureSize;
        };

        // What a PNG's and a JPEG's first bytes are, whatever else they hold.
        const unsigned char pngSignature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };
        const unsigned char jpegSignature[] = { 0xff, 0xd8, 0xff };
        const ImageKind png { "PNG", "CoverArt.png", pngSignature, sizeof (pngSignature) };
        const ImageKind jpeg { "JPEG", "CoverArt.jpg", jpegSignature, sizeof (jpegSignature) };

        // The kind the file's name gives it; its bytes are checked against it.
        const ImageKind* findImageKind (const juce::File& file)
        {
            if (file.hasFileExtension ("png"))
                return &png;

            if (file.hasFileExtension ("jpg;jpeg"))
                return &jpeg;

            return nullptr;
        }

        // Three whole numbers parted by dots, and nothing else: the version goes into an
        // attribute that Decent Sampler reads as major.minor.patch.
        bool isPlainVersion (const juce::String& version)
        {
            int numParts = 1, numDigits = 0;

            for (auto p = version.getCharPointer(); ! p.isEmpty(); ++p)
            {
                const auto c = *p;

                if (c >= '0' && c <= '9')
                    ++numDigits;
                else if (c == '.' && numDigits > 0)
                {
                    ++numParts;
                    numDigits = 0;
                }
                else
                    return false;
            }

            return numParts == 3 && numDigits > 0;
        }

        std::optional<LibraryInfoRefusal> checkCoverImage (const juce::File& file)
        {
            using Kind = LibraryInfoRefusal::Kind;
            const auto refused =
                [&file] (Kind kind, const juce::String& imageKind = {}, const juce::String& reason = {}) {
                    return LibraryInfoRefusal { kind, file.getFullPathName(), imageKind, reason };
                };

            const auto* kind = findImageKind (file);

            if (file.isDirectory())
                return refused (Kind::coverIsFolder);

            if (kind == nullptr)
                return refused (Kind::coverNotNamedAsImage);

            juce::FileInputStream stream (file);
            unsigned char firstBytes[sizeof (pngSignature)] {};
            const auto numRead = stream.openedOk() ? stream.read (firstBytes, (int) kind->signatureSize) : 0;

            if (stream.getStatus().failed())
                return refused (Kind::coverUnreadable, {}, stream.getStatus().getErrorMessage());

            if (numRead != (int) kind->signatureSize
                || std::memcmp (firstBytes, kind->signature, kind->signatureSize) != 0)
                return refused (Kind::coverNotWhatItsNameSays, kind->name);

            return std::nullopt;
        }
    } // namespace

    std::optional<LibraryInfoRefusal> checkLibraryInfo (const LibraryInfo& info)
    {
        if (! isPlainVersion (info.version))
            return LibraryInfoRefusal { LibraryInfoRefusal::Kind::version, info.version, {}, {} };

        return info.coverImage == juce::File() ? std::nullopt : checkCoverImage (info.coverImage);
    }

    juce::String describeLibraryInfoRefusal (const LibraryInfoRefusal& refusal)
    {
        using Kind = LibraryInfoRefusal::Kind;
        const auto cover = "invalid cover image '" + refusal.value + "': ";

        switch (refusal.kind)
        {
            case Kind::version:
                return "invalid version '" + refusal.value + "': expected three whole numbers parted by dots, as 1.2.0";
            case Kind::coverIsFolder:
                return cover + "expected a PNG or JPEG file, not a folder";
            case Kind::coverNotNamedAsImage:
                return cover + "expected a PNG or JPEG file, named .png, .jpg or .jpeg";
            case Kind::coverNotWhatItsNameSays:
                return cover + "it is named as a " + refusal.imageKind + " image but does not hold one";
            case Kind::coverUnreadable:
                return "cannot read " + refusal.value + ": " + refusal.reason;
        }

        return {};
    }

    juce::String getCoverArtEntryName (const LibraryInfo& info)
    {
        if (info.coverImage == juce::File())
            return {};

        // A cover that checkLibraryInfo refuses has no name in a library.
        const auto* kind = findImageKind (info.coverImage);
        jassert (kind != nullptr);
        return kind != nullptr ? kind->entryName : "";
    }

    std::string makeLibraryInfo (const LibraryInfo& info)
    {
        juce::XmlElement element ("DecentSamplerLibraryInfo");
        element.setAttribute ("name", info.name);
        element.setAttribute ("version", info.version);

        if (const auto cover = getCoverArtEntryName (info); cover.isNotEmpty())
            element.setAttribute ("coverArt", cover);

        // One line for the element however long the name is; line feeds become carriage returns and
        // line feeds as written.
        juce::XmlElement::TextFormat format;
        format.newLineChars = "\n";
        format.lineWrapLength = std::numeric_limits<int>::max();

        const auto bytes = toCrLfUtf8 (element.toString (format));
        return std::string (static_cast<const char*> (bytes.getData()), bytes.getSize());
    }
} // namespace sorvane
