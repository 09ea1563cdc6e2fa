// SPDX-License-Identifier: GPL-3.0-or-later
// Arbitrary bytes as the folder panel's answer and as the paths of a drop (Linux). The folder
// taken must be exactly the one the bytes name, or none.
//
// The panel: the whole input is its output. A folder taken must be the absolute UTF-8 path the
// output names once its final line feed is gone, written without repeated or trailing slashes or
// "." parts (which name the same folder); and a plain absolute UTF-8 path must be taken.
//
// The drop: the input, split at zero bytes, is the list of paths dropped, each as the file
// manager named it; the framework hands them over as text with whitespace trimmed from both
// ends, and empty ones removed (paths that are not UTF-8 are not handed over, see checkDrop).
// When every path dropped names an entry on the disk, a folder taken must be the directory that
// the only path dropped names (the same device and inode), in a path without a final slash,
// "." or ".." parts, so that its last part is the folder's name. The paths name entries of a small tree made at start-up
// under /tmp/sorvane-fuzz-drop, whose names differ in trailing whitespace (and some are not
// UTF-8); dropping one of its folders that nothing else can be mistaken for must take exactly
// that folder.
#include "FuzzChecks.h"

#include "desktop/DroppedFolder.h"
#include "desktop/FolderPanelAnswer.h"

#include <sys/stat.h>

#include <algorithm>

using namespace sorvane;

namespace
{
    const std::string treeRoot = "/tmp/sorvane-fuzz-drop";

    // Folders that can only be taken as they are, and the other entries of the tree.
    const std::vector<std::string> unmistakableFolders = { "Plain",         "Solo ",     "tab\t",
                                                           "Fl\xc3\xbcgel", "sub/inner", "sub/inner/deep " };
    const std::vector<std::string> otherFolders = {
        "Pad", "Pad ", "x ", "   ", "sub", "bad\xff", "bad\xff ", "nul\x80"
    };
    const std::vector<std::string> files = { "x", "file.wav", "nul" };

    void makeTree()
    {
        ::mkdir (treeRoot.c_str(), 0755);

        for (auto* list : { &otherFolders, &unmistakableFolders })
            for (auto& name : *list)
                ::mkdir ((treeRoot + "/" + name).c_str(), 0755);

        for (auto& name : files)
            if (auto* file = std::fopen ((treeRoot + "/" + name).c_str(), "a"))
                std::fclose (file);

        ::symlink ("Plain", (treeRoot + "/link").c_str());
    }

    std::vector<std::string> splitPath (const std::string& path)
    {
        std::vector<std::string> parts;

        for (auto& part : splitBytes (reinterpret_cast<const uint8_t*> (path.data()), path.size(), "/"))
            if (! part.empty())
                parts.push_back (part);

        return parts;
    }

    /** The absolute path with repeated and trailing slashes and "." parts left out; empty when it
        is not absolute or has a ".." part, whose folder depends on the links on the way.
    */
    std::string withoutRedundantParts (const std::string& path)
    {
        if (path.empty() || path[0] != '/')
            return {};

        std::string result;

        for (auto& part : splitPath (path))
        {
            if (part == "..")
                return {};

            if (part != ".")
                result += "/" + part;
        }

        return result.empty() ? "/" : result;
    }

    bool isWrittenPlainly (const std::string& path) { return ! path.empty() && withoutRedundantParts (path) == path; }

    /** True for an absolute path whose last part is the name of the folder it names: no "." or
        ".." parts and no final slash (repeated slashes name the same folder, and the framework
        keeps a leading pair).
    */
    bool namesItsOwnFolder (const std::string& path)
    {
        const auto parts = splitPath (path);
        return ! path.empty() && path[0] == '/' && (path == "/" || path.back() != '/')
               && std::none_of (
                   parts.begin(), parts.end(), [] (const std::string& part) { return part == "." || part == ".."; });
    }

    bool isUtf8Path (const std::string& path)
    {
        return path.find ('\0') == std::string::npos && decodeStrictUtf8 (path);
    }

    void checkPanelAnswer (const std::string& output)
    {
        auto named = output;

        if (! named.empty() && named.back() == '\n')
            named.pop_back();

        const auto folder = folderFromPanelAnswer (output);
        const auto shown = "panel answer " + showBytes (output);

        if (folder.has_value())
        {
            const auto taken = folder->getFullPathName().toStdString();
            FUZZ_CHECK (isUtf8Path (named) && ! withoutRedundantParts (named).empty()
                            && taken == withoutRedundantParts (named),
                        shown + " took " + showBytes (taken));
        }

        if (isUtf8Path (named) && isWrittenPlainly (named))
            FUZZ_CHECK (folder.has_value(), shown + " took nothing");
    }

    bool statDirectory (const std::string& path, struct stat& info)
    {
        return ::stat (path.c_str(), &info) == 0 && S_ISDIR (info.st_mode);
    }

    void checkDrop (const uint8_t* data, size_t size)
    {
        const auto dropped = splitBytes (data, size, std::string (1, '\0'));

        // The framework's conversion of bytes that are not UTF-8 reads past the end of its buffer
        // (this target found it; it happens in its X11 drop code, before the program sees the
        // drop), so only UTF-8 paths are handed over here.
        for (auto& path : dropped)
            if (! decodeStrictUtf8 (path))
                return;

        // As the framework hands a drop over (juce_linux_X11_DragAndDrop.cpp): each path turned
        // into text, trimmed at both ends, empty ones removed.
        juce::StringArray handedOver;

        for (auto& path : dropped)
            handedOver.add (juce::String::fromUTF8 (path.data(), (int) path.size()));

        handedOver.trim();
        handedOver.removeEmptyStrings();

        const auto result = resolveDroppedFolder (handedOver);
        std::string shown = "dropped";

        for (auto& path : dropped)
            shown += " " + showBytes (path);

        // A file manager drops only what is there: a path naming nothing is no drop to hold the
        // result to (the program rightly takes "Solo " for a trimmed "Solo" that is not there).
        for (auto& path : dropped)
        {
            struct stat info;

            if (::lstat (path.c_str(), &info) != 0)
                return;
        }

        if (result.kind == DroppedFolder::Kind::folder)
        {
            const auto taken = result.folder.getFullPathName().toStdString();
            shown += " took " + showBytes (taken);

            struct stat namedInfo, takenInfo;
            FUZZ_CHECK (dropped.size() == 1, shown);
            FUZZ_CHECK (statDirectory (dropped[0], namedInfo) && statDirectory (taken, takenInfo), shown);
            FUZZ_CHECK (namedInfo.st_dev == takenInfo.st_dev && namedInfo.st_ino == takenInfo.st_ino, shown);
            FUZZ_CHECK (namesItsOwnFolder (taken), shown);
        }

        if (dropped.size() == 1)
            for (auto& name : unmistakableFolders)
                if (dropped[0] == treeRoot + "/" + name)
                    FUZZ_CHECK (result.kind == DroppedFolder::Kind::folder
                                    && result.folder.getFullPathName().toStdString() == dropped[0],
                                shown + " was not taken as it is");
    }
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    makeTree();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    checkPanelAnswer (std::string (reinterpret_cast<const char*> (data), size));
    checkDrop (data, size);
    return 0;
}
