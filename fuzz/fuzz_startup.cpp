// Start-up fuzz target: everything the editor reads from outside files before it shows a
// profile. The same bytes go to the Wine registry file search (as a prefix's system.reg), to
// the KeyValues reader (as Steam's libraryfolders.vdf), to the readers of the game launchers'
// files (Heroic's JSON, Lutris' and Bottles' YAML, and the YAML tree beneath them) and, by their
// first line, to the mapping of a Windows path into a prefix; a path found in the registry is
// mapped as well, as at start-up. The registry search runs with each of its mark searches, which
// must agree. Any bytes: nothing throws what the functions do not promise, nothing hangs, and what
// comes back keeps the functions' promises. Built for libFuzzer, or with FuzzReplay.cpp as a plain
// program that runs the saved inputs given on its command line.

#include "FuzzCheck.h"

#include "platform/KeyValues.h"
#include "platform/LauncherConfig.h"
#include "platform/WinePath.h"
#include "platform/WineRegistryFile.h"
#include "platform/YamlTree.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>
#include <unistd.h>
#include <vector>

using namespace veltrix;
namespace fs = std::filesystem;

namespace {

constexpr const char *kKey = "Software\\Morvane Entertainment Company LLC\\Halvorn\\v1.0";
constexpr const char *kValue = "Install Path";

// A small Wine prefix of the fuzzer's own: drive c: and D: linked to folders with a few
// entries (names that differ only in case, a non-ASCII name, a link to its own folder), and a
// drive e: whose link leads nowhere. Made once, removed at the end.
struct Prefix
{
    std::string path;
    std::string root; // the canonical folder the prefix lies in

    Prefix()
    {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern =
            std::string(tmp && *tmp ? tmp : "/tmp") + "/veltrix-fuzz-prefix-XXXXXX";
        check(::mkdtemp(pattern.data()) != nullptr, "no temporary folder");
        root = fs::canonical(pattern).string();
        path = root + "/pfx";
        const fs::path p(path);
        fs::create_directories(p / "dosdevices");
        fs::create_directories(p / "drive_c/Games/Halvorn/PlayerProfiles");
        fs::create_directories(p / "drive_c/games");
        fs::create_directories(p / "drive_c/windows/system32");
        fs::create_directories(p / "drive_d/Spiele/Halv\xC3\xB6rn");
        std::ofstream(p / "drive_c/Games/Halvorn/PlayerProfiles/Player_01.sav") << "x";
        fs::create_directory_symlink(".", p / "drive_c/loop");
        fs::create_directory_symlink("../drive_c", p / "dosdevices/c:");
        fs::create_directory_symlink("../drive_d", p / "dosdevices/D:");
        fs::create_directory_symlink("../nowhere", p / "dosdevices/e:");
        registry = root + "/system.reg";
    }
    ~Prefix()
    {
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    Prefix(const Prefix &) = delete;
    Prefix &operator=(const Prefix &) = delete;

    std::string registry;
};

Prefix &prefix()
{
    static Prefix made;
    return made;
}

// A mapped path stays inside the prefix's drives, has no "." or ".." left and no empty
// component, and only a path with a drive letter is mapped.
void checkMapped(const std::string &windowsPath)
{
    const std::optional<std::string> host = hostPathInPrefix(prefix().path, windowsPath);
    const bool drive = windowsPath.size() >= 2 && windowsPath[1] == ':' &&
                       ((windowsPath[0] >= 'a' && windowsPath[0] <= 'z') ||
                        (windowsPath[0] >= 'A' && windowsPath[0] <= 'Z'));
    check(host.has_value() == drive, "a path was mapped without a drive, or not with one");
    if (!host)
        return;
    check(host->starts_with(prefix().root + "/"), "a mapped path left the prefix");
    const std::string_view rest = std::string_view(*host).substr(prefix().root.size());
    check(rest.find("//") == std::string_view::npos, "a mapped path has an empty component");
    check(rest.find("/./") == std::string_view::npos && !rest.ends_with("/."),
          "a mapped path kept a \".\"");
    check(rest.find("/../") == std::string_view::npos && !rest.ends_with("/.."),
          "a mapped path kept a \"..\"");
}

bool sameSearch(const WineRegistrySearch &a, const WineRegistrySearch &b)
{
    return a.file == b.file && a.problem == b.problem && a.keyFound == b.keyFound &&
           a.branch == b.branch && a.keyPath == b.keyPath && a.valueFound == b.valueFound &&
           a.valueIsString == b.valueIsString && a.type == b.type && a.text == b.text &&
           a.storedText == b.storedText;
}

void searchRegistry(const std::string &input)
{
    {
        std::ofstream out(prefix().registry, std::ios::binary | std::ios::trunc);
        out.write(input.data(), std::streamsize(input.size()));
    }
    // Never throws for the file's content: an exception ends the run as a crash.
    const WineRegistrySearch found = searchWineRegistry(prefix().registry, kKey, kValue);
    check(found.file == WineRegistrySearch::File::Read || !found.keyFound,
          "a key was found in a file that was not read");
    check(found.keyFound || !found.valueFound, "a value was found without its key");
    check(found.valueFound || found.text.empty(), "text without a value");
    check(found.valueFound || !found.valueIsString, "a string without a value");
    check(found.valueIsString || found.text.empty(), "text from a value that is no string");
    check(found.valueIsString == (found.valueFound && isStringType(found.type)),
          "a string of a type that is no string, or the other way round");
    check(found.text.find('\0') == std::string::npos, "text beyond its first zero character");
    check(found.file != WineRegistrySearch::File::Read || found.problem.empty(),
          "a problem with a file that was read");
    if (found.valueIsString)
        checkMapped(found.text);
    // Every mark search this processor runs finds the same.
    for (const MarkKernel kernel : availableMarkKernels()) {
        if (!sameSearch(searchWineRegistry(prefix().registry, kKey, kValue, kernel), found)) {
            std::fprintf(stderr, "the %s mark search found otherwise than the %s one\n",
                         markKernelName(kernel), markKernelName(defaultMarkKernel()));
            std::abort();
        }
    }
}

// KeyValues written back in the format's own terms: reading them again gives the same pairs.
void quoteInto(std::string &out, const std::string &text)
{
    out += '"';
    for (const char c : text) {
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '"':
            out += "\\\"";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            out += c;
        }
    }
    out += '"';
}

void writeInto(std::string &out, const std::vector<KeyValues> &pairs, int depth)
{
    for (const KeyValues &pair : pairs) {
        out.append(std::size_t(depth), '\t');
        quoteInto(out, pair.key);
        if (pair.isBlock) {
            out += "\n";
            out.append(std::size_t(depth), '\t');
            out += "{\n";
            writeInto(out, pair.children, depth + 1);
            out.append(std::size_t(depth), '\t');
            out += "}\n";
        } else {
            out += "\t\t";
            quoteInto(out, pair.value);
            out += "\n";
        }
    }
}

bool samePairs(const std::vector<KeyValues> &a, const std::vector<KeyValues> &b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].key != b[i].key || a[i].value != b[i].value || a[i].isBlock != b[i].isBlock ||
            (!a[i].isBlock && !a[i].children.empty()) || !samePairs(a[i].children, b[i].children))
            return false;
    return true;
}

void readKeyValues(const std::string &input)
{
    std::vector<KeyValues> pairs;
    try {
        pairs = parseKeyValues(input);
    } catch (const KeyValuesError &e) {
        check(std::string_view(e.what()).starts_with("Line "), "an error without its line");
        return;
    }
    std::string written;
    writeInto(written, pairs, 0);
    std::vector<KeyValues> again;
    try {
        again = parseKeyValues(written);
    } catch (const KeyValuesError &) {
        check(false, "pairs written back cannot be read");
    }
    check(samePairs(pairs, again), "pairs written back read otherwise");
    for (const KeyValues &pair : pairs)
        if (const KeyValues *first = pair.isBlock ? pair.child("path") : nullptr)
            check(first->key.size() == 4, "child() found another name");
}

// Every node of a YAML tree is reached through valid indices; what aliases share is walked once.
void walkYaml(const YamlTree &tree)
{
    std::vector<bool> seen(tree.size());
    std::vector<const YamlTree::Node *> todo{&tree.root()};
    while (!todo.empty()) {
        const YamlTree::Node *node = todo.back();
        todo.pop_back();
        check(node->kind == YamlTree::Kind::Scalar || node->text.empty(), "text on no scalar");
        check(node->kind == YamlTree::Kind::Mapping || node->kind == YamlTree::Kind::Sequence ||
                  node->children.empty(),
              "children of a scalar or a null");
        for (const auto &[key, index] : node->children) {
            check(index < tree.size(), "a child beyond the tree");
            check(node->kind == YamlTree::Kind::Mapping || key.empty(), "a key in a sequence");
            if (!seen[index]) {
                seen[index] = true;
                todo.push_back(&tree.node(index));
            }
        }
    }
}

// The launchers' readers take any bytes: they throw only LauncherConfigError, and what they
// return keeps their promises.
void readLauncherFiles(const std::string &input)
{
    constexpr std::string_view kHome = "/home/fuzz";
    try {
        walkYaml(YamlTree::parse(input));
    } catch (const YamlError &e) {
        check(std::string_view(e.what()).starts_with("line "), "a YAML error without its line");
    }
    HeroicDefaults defaults;
    try {
        defaults = heroicDefaults(input, kHome);
        check(!defaults.prefix || !defaults.prefix->empty(), "an empty default prefix");
        check(!defaults.prefixFolder || !defaults.prefixFolder->empty(), "an empty folder");
    } catch (const LauncherConfigError &) {
    }
    defaults.prefix = "/home/fuzz/Games/Heroic/Prefixes/default";
    try {
        const auto prefix = heroicGamePrefix(input, "1453375253", kHome, defaults);
        check(!prefix || !prefix->empty(), "an empty Heroic prefix");
    } catch (const LauncherConfigError &) {
    }
    try {
        const LutrisGame game = lutrisGame(input, kHome);
        for (const auto &path : {game.prefix, game.exe}) {
            check(!path || !path->empty(), "an empty Lutris path");
            check(!path || (*path != "~" && !path->starts_with("~/")), "a \"~\" left unexpanded");
        }
    } catch (const LauncherConfigError &) {
    }
    try {
        const auto path = bottlesPlaceholderPath(input);
        check(!path || !path->empty(), "an empty placeholder path");
        const auto folder = bottlesCustomFolder(input);
        check(!folder || !folder->empty(), "an empty bottles folder");
    } catch (const LauncherConfigError &) {
    }
}

void runOne(const std::uint8_t *data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char *>(data), size);
    searchRegistry(input);
    readKeyValues(input);
    readLauncherFiles(input);
    checkMapped(input.substr(0, std::min(input.find('\n'), std::size_t(4096))));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    runOne(data, size);
    return 0;
}
