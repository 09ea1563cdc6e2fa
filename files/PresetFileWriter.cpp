// SPDX-License-Identifier: GPL-3.0-or-later
#include "PresetFileWriter.h"

#include "SystemError.h"
#include "native/PresetFileWriterShared.h"

namespace sorvane
{
    juce::MemoryBlock toCrLfUtf8 (const juce::String& text)
    {
        // Room for the text and a carriage return on every sixteenth byte, so that a document of
        // short lines is written without the block growing.
        const auto numBytes = text.getCharPointer().sizeInBytes();
        juce::MemoryOutputStream out (numBytes + numBytes / 16 + 16);
        out.writeText (text, false, false, "\r\n");
        return out.getMemoryBlock();
    }

    // A hidden name beside the target's, as the framework names its temporary files
    // (".<name>_temp<hex>", the target's extension following), shortened where needed so that it
    // stays within the 255 bytes a file name may have even when the target's own name is nearly that
    // long. Each call gives a new random part.
    juce::String temporaryStemFor (const juce::File& target)
    {
        constexpr size_t maxNameBytes = 255;
        const auto extension = target.getFileExtension();
        const auto suffix = "_temp" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt());
        auto stem = target.getFileNameWithoutExtension();

        // Room for the leading dot and for the " (2)" that a clash would add on Windows.
        while (stem.isNotEmpty()
               && 1 + stem.getNumBytesAsUTF8() + suffix.getNumBytesAsUTF8() + extension.getNumBytesAsUTF8() + 8
                      > maxNameBytes)
            stem = stem.dropLastCharacters (1);

        return "." + stem + suffix;
    }

    juce::Result failWithErrorCode (int errorCode) { return juce::Result::fail (describeErrno (errorCode)); }
} // namespace sorvane
