// SPDX-License-Identifier: GPL-3.0-or-later
#include "KitArchive.h"

#include "SourcePaths.h"

#include "files/FolderNames.h"
#include "files/PresetFileWriter.h"

#include <algorithm>
#include <functional>
#include <utility>

namespace sorvane
{
    namespace
    {
        constexpr juce::int64 maxTotalBytes = (juce::int64) 4 << 30;
        constexpr int maxEntries = 100000;

        juce::int64 readOctal (const char* field, int size)
        {
            juce::int64 value = 0;

            for (int i = 0; i < size && field[i] != 0 && field[i] != ' '; ++i)
            {
                if (field[i] < '0' || field[i] > '7' || value > ((juce::int64) 1 << 40))
                    return -1;

                value = value * 8 + (field[i] - '0');
            }

            return value;
        }

        juce::String readName (const char* field, int size)
        {
            int length = 0;

            while (length < size && field[length] != 0)
                ++length;

            return juce::String::fromUTF8 (field, length);
        }

        // A path whose every part names something below the folder it unpacks into.
        bool isSafePath (const juce::String& path)
        {
            if (path.isEmpty() || path.startsWithChar ('/') || path.containsChar ('\\') || path.containsChar (':'))
                return false;

            for (auto& part : juce::StringArray::fromTokens (path.trimCharactersAtEnd ("/"), "/", ""))
                if (part == ".." || part == "." || part.isEmpty())
                    return false;

            return true;
        }

        struct Entry
        {
            juce::String path;
            bool isFile = false;
            juce::int64 size = 0;
        };

        // Reads the archive's entries in order, handing each file's content to onFile; says what
        // is wrong with the first entry that is not safe.
        juce::String readEntries (juce::InputStream& in,
                                  const std::function<bool (const Entry&, juce::InputStream&)>& onFile)
        {
            char header[512];
            juce::String longName;
            juce::int64 total = 0;

            for (int count = 0;; ++count)
            {
                if (count > maxEntries)
                    return "more than 100,000 entries";

                if (in.read (header, 512) != 512)
                    return count == 0 ? "not a tar archive" : "cut short";

                if (std::all_of (header, header + 512, [] (char c) { return c == 0; }))
                    return {};

                juce::int64 sum = 0;

                for (int i = 0; i < 512; ++i)
                    sum += (i >= 148 && i < 156) ? ' ' : (unsigned char) header[i];

                if (readOctal (header + 148, 8) != sum)
                    return "not a tar archive";

                const auto size = readOctal (header + 124, 12);
                const auto type = header[156];

                if (size < 0 || (total += size) > maxTotalBytes)
                    return "larger than 4 GB";

                const auto padded = (size + 511) / 512 * 512;
                auto path = readName (header, 100);

                if (juce::String (header + 257, 5) == "ustar" && header[345] != 0)
                    path = readName (header + 345, 155) + "/" + path;

                if (longName.isNotEmpty())
                    path = std::exchange (longName, {});

                if (type == 'L' || type == 'x' || type == 'g')
                {
                    juce::MemoryBlock data;

                    if (size > 65536 || in.readIntoMemoryBlock (data, padded) != (size_t) padded)
                        return "cut short";

                    const auto text = juce::String::fromUTF8 ((const char*) data.getData(), (int) size);

                    if (type == 'L')
                        longName = text.upToFirstOccurrenceOf (juce::String::charToString (0), false, false);

                    // A pax header's path is the next entry's.
                    for (auto& record : juce::StringArray::fromLines (text))
                        if (type == 'x' && record.fromFirstOccurrenceOf (" ", false, false).startsWith ("path="))
                            longName = record.fromFirstOccurrenceOf ("path=", false, false);

                    continue;
                }

                if (type == '1' || type == '2')
                    return path + ": a link";

                if (type != '0' && type != 0 && type != '5' && type != '7')
                    return path + ": not a file or a folder";

                while (path.startsWith ("./"))
                    path = path.substring (2);

                if (path.isEmpty() || path == ".")
                {
                    in.skipNextBytes (padded);
                    continue;
                }

                if (! isSafePath (path))
                    return path + ": outside the archive's folder";

                const Entry entry { path.trimCharactersAtEnd ("/"), type != '5', size };
                const auto start = in.getPosition();

                if (entry.isFile && ! onFile (entry, in))
                    return path + ": cannot be written";

                in.skipNextBytes (padded - (in.getPosition() - start));
            }
        }

        // The system's reason where the archive's file could not be opened or read, or nothing: a
        // failed read ends the stream as its end would, which must not pass for one.
        juce::String getReadError (juce::InputStream* in)
        {
            if (in == nullptr)
                return "cannot be read";

            if (auto* file = dynamic_cast<juce::FileInputStream*> (in); file != nullptr && file->getStatus().failed())
                return "cannot be read: " + file->getStatus().getErrorMessage().trimCharactersAtEnd (". \r\n");

            return {};
        }

        KitArchiveUnpacking unpack (const std::function<std::unique_ptr<juce::InputStream>()>& open,
                                    const juce::File& folder,
                                    const juce::String& archiveName,
                                    bool checkOnly)
        {
            KitArchiveUnpacking result;
            juce::String kitPath;
            bool atTop = false;

            // First every entry is checked, and the folder of its drumkit.xml found.
            {
                auto in = open();

                if (result.error = getReadError (in.get()); result.error.isNotEmpty())
                    return result;

                juce::GZIPDecompressorInputStream gzip (in.get(), false, juce::GZIPDecompressorInputStream::gzipFormat);
                result.error =
                    readEntries (gzip,
                                 [&] (const Entry& entry, juce::InputStream&)
                                 {
                                     ++result.numFiles;
                                     const auto depth = entry.path.retainCharacters ("/").length();

                                     if (entry.path.fromLastOccurrenceOf ("/", false, false) == "drumkit.xml"
                                         && (kitPath.isEmpty() || depth < kitPath.retainCharacters ("/").length() + 1))
                                         kitPath = entry.path.upToLastOccurrenceOf ("/", false, false);

                                     if (entry.path == "drumkit.xml")
                                         atTop = true;

                                     return true;
                                 });

                if (const auto readError = getReadError (in.get()); readError.isNotEmpty())
                    result.error = readError;
            }

            if (result.error.isEmpty() && kitPath.isEmpty() && ! atTop)
                result.error = "no drumkit.xml";

            if (result.error.isNotEmpty())
                return result;

            const auto target = atTop ? getNamedChild (folder, archiveName) : folder;
            result.kitFolder = target;

            for (auto& part : juce::StringArray::fromTokens (kitPath, "/", ""))
                result.kitFolder = getNamedChild (result.kitFolder, part);

            if (checkOnly)
                return result;

            auto in = open();

            if (result.error = getReadError (in.get()); result.error.isNotEmpty())
                return result;

            juce::GZIPDecompressorInputStream gzip (in.get(), false, juce::GZIPDecompressorInputStream::gzipFormat);
            juce::String writeError, archiveError;
            result.error =
                readEntries (gzip,
                             [&] (const Entry& entry, juce::InputStream& content)
                             {
                                 auto file = target;

                                 // A link already there could lead the file anywhere.
                                 for (auto& part : juce::StringArray::fromTokens (entry.path, "/", ""))
                                     if ((file = getNamedChild (file, part)).isSymbolicLink())
                                         return false;

                                 if (const auto made = makeFolders (file.getParentDirectory()); made.failed())
                                     return (writeError = made.getErrorMessage(), false);

                                 // A file cut short by a failed read is never put in place.
                                 const auto written = replaceFileWith (
                                     file,
                                     [&] (juce::OutputStream& out)
                                     {
                                         if (out.writeFromInputStream (content, entry.size) == entry.size)
                                             return juce::Result::ok();

                                         const auto readError = getReadError (in.get());
                                         archiveError = readError.isNotEmpty() ? readError : "cut short";
                                         return juce::Result::fail (archiveError);
                                     });
                                 writeError = written.getErrorMessage();
                                 return written.wasOk();
                             });

            // An entry cut short, by its end or by a failed read, is the archive's failure, not its
            // writing's.
            if (archiveError.isNotEmpty())
                result.error = archiveError;
            else if (const auto readError = getReadError (in.get()); readError.isNotEmpty())
                result.error = readError;
            else if (writeError.isNotEmpty())
                result.error << " (" << writeError << ")";

            return result;
        }
    } // namespace

    KitArchiveUnpacking unpackKitArchive (const juce::File& archive, bool checkOnly)
    {
        return unpack ([&archive] { return std::unique_ptr<juce::InputStream> (new juce::FileInputStream (archive)); },
                       archive.getParentDirectory(),
                       archive.getFileNameWithoutExtension(),
                       checkOnly);
    }

    KitArchiveUnpacking checkKitArchive (const void* bytes, size_t numBytes, const juce::File& folder)
    {
        return unpack (
            [=] { return std::make_unique<juce::MemoryInputStream> (bytes, numBytes, false); }, folder, "kit", true);
    }
} // namespace sorvane
