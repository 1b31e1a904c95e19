// The launchers' configs read for their prefixes: Heroic's JSON with nlohmann's reader, Lutris'
// and Bottles' YAML with libyaml (YamlTree).

#include "platform/LauncherConfig.h"

#include "platform/YamlTree.h"

#include <nlohmann/json.hpp>

namespace veltrix {

namespace {

using Json = nlohmann::json;

// Deeper than Heroic's settings go (three levels); what lies deeper is dropped while it is
// read, so that a file of brackets costs no more than its bytes.
constexpr int kMaxJsonDepth = 16;

Json parseJson(std::string_view text)
{
    try {
        return Json::parse(text.begin(), text.end(), [](int depth, Json::parse_event_t, Json &) {
            return depth <= kMaxJsonDepth;
        });
    } catch (const Json::exception &e) {
        // "[json.exception.parse_error.101] parse error at line 2, column 1: syntax error while
        // parsing value - invalid literal; last read: '<the file's bytes>'; expected ...": said
        // without the number and the bytes, which may be anything.
        std::string message = e.what();
        if (message.starts_with('[') && message.find("] ") != std::string::npos)
            message.erase(0, message.find("] ") + 2);
        if (const std::size_t read = message.find("; last read: '"); read != std::string::npos) {
            const std::size_t end = message.find("'; expected", read + 14);
            message.erase(read, end == std::string::npos ? std::string::npos : end + 1 - read);
        }
        throw LauncherConfigError(message);
    }
}

const Json *member(const Json &object, std::string_view name)
{
    if (!object.is_object())
        return nullptr;
    const auto found = object.find(name);
    return found == object.end() ? nullptr : &*found;
}

// A text member; nothing when it is not there or null, an error when it is something else.
std::optional<std::string> textMember(const Json &object, std::string_view name)
{
    const Json *value = member(object, name);
    if (!value || value->is_null())
        return std::nullopt;
    if (!value->is_string())
        throw LauncherConfigError("\"" + std::string(name) + "\" is " + value->type_name() +
                                  ", not text");
    return value->get<std::string>();
}

// Heroic's own expansion: the first "~", wherever it is, becomes the home folder.
std::string heroicExpanded(std::string path, std::string_view home)
{
    if (const std::size_t tilde = path.find('~'); tilde != std::string::npos)
        path.replace(tilde, 1, home);
    return path;
}

std::string wineTypeOf(const Json &settings)
{
    const Json *version = member(settings, "wineVersion");
    if (!version || !version->is_object())
        return {};
    const Json *type = member(*version, "type");
    return type && type->is_string() ? type->get<std::string>() : std::string();
}

// Python's os.path.expanduser for the current user: "~" and "~/..." only.
std::string expandUser(std::string path, std::string_view home)
{
    if (path == "~" || path.starts_with("~/")) {
        std::string_view base = home;
        while (base.size() > 1 && base.ends_with('/'))
            base.remove_suffix(1);
        path.replace(0, 1, base);
    }
    return path;
}

YamlTree parseYamlConfig(std::string_view text)
{
    try {
        return YamlTree::parse(text);
    } catch (const YamlError &e) {
        throw LauncherConfigError(e.what());
    }
}

const YamlTree::Node &yamlMapping(const YamlTree &tree)
{
    const YamlTree::Node &root = tree.root();
    if (root.kind != YamlTree::Kind::Mapping && root.kind != YamlTree::Kind::Null)
        throw LauncherConfigError("not a YAML mapping");
    return root;
}

// A text value; nothing when it is not there, null or false; an error for a list or mapping.
std::optional<std::string> yamlText(const YamlTree &tree, const YamlTree::Node *node,
                                    std::string_view name)
{
    const YamlTree::Node *value = tree.value(node, name);
    if (value &&
        (value->kind == YamlTree::Kind::Mapping || value->kind == YamlTree::Kind::Sequence))
        throw LauncherConfigError("\"" + std::string(name) + "\" is no text");
    return YamlTree::string(value);
}

} // namespace

HeroicDefaults heroicDefaults(std::string_view text, std::string_view home)
{
    const Json root = parseJson(text);
    if (!root.is_object())
        throw LauncherConfigError(std::string("a JSON ") + root.type_name() +
                                  " where Heroic writes an object");
    HeroicDefaults defaults;
    const Json *settings = member(root, "defaultSettings");
    if (!settings || settings->is_null())
        return defaults;
    if (!settings->is_object())
        throw LauncherConfigError("\"defaultSettings\" is no object");
    defaults.wineType = wineTypeOf(*settings);
    if (auto prefix = textMember(*settings, "winePrefix"); prefix && !prefix->empty())
        defaults.prefix = heroicExpanded(std::move(*prefix), home);
    defaults.prefixFolder = textMember(*settings, "defaultWinePrefixDir");
    if (!defaults.prefixFolder || defaults.prefixFolder->empty())
        defaults.prefixFolder = textMember(*settings, "defaultWinePrefix");
    if (defaults.prefixFolder && defaults.prefixFolder->empty())
        defaults.prefixFolder.reset();
    return defaults;
}

std::optional<std::string> heroicGamePrefix(std::string_view text, std::string_view app,
                                            std::string_view home, const HeroicDefaults &defaults)
{
    const Json root = parseJson(text);
    if (!root.is_object())
        throw LauncherConfigError(std::string("a JSON ") + root.type_name() +
                                  " where Heroic writes an object");
    const Json *settings = member(root, app);
    if (settings && !settings->is_null() && !settings->is_object())
        throw LauncherConfigError("the settings of \"" + std::string(app) + "\" are " +
                                  settings->type_name() + ", not an object");
    std::optional<std::string> prefix =
        settings ? textMember(*settings, "winePrefix") : std::nullopt;
    if (prefix && !prefix->empty())
        prefix = heroicExpanded(std::move(*prefix), home);
    else
        prefix = defaults.prefix;
    std::string type = settings ? wineTypeOf(*settings) : std::string();
    if (type.empty())
        type = defaults.wineType;
    if (!prefix || type == "crossover")
        return std::nullopt;
    if (type == "proton")
        *prefix += "/pfx";
    return prefix;
}

LutrisGame lutrisGame(std::string_view text, std::string_view home)
{
    const YamlTree tree = parseYamlConfig(text);
    const YamlTree::Node *game = tree.value(&yamlMapping(tree), "game");
    if (game && game->kind != YamlTree::Kind::Mapping && game->kind != YamlTree::Kind::Null)
        throw LauncherConfigError("\"game\" is no mapping");
    LutrisGame found;
    // Lutris takes an empty or false value for none (`game_config.get("prefix") or ...`).
    if (auto prefix = yamlText(tree, game, "prefix"); prefix && !prefix->empty())
        found.prefix = expandUser(std::move(*prefix), home);
    if (auto exe = yamlText(tree, game, "exe"); exe && !exe->empty())
        found.exe = expandUser(std::move(*exe), home);
    return found;
}

std::optional<std::string> bottlesPlaceholderPath(std::string_view text)
{
    const YamlTree tree = parseYamlConfig(text);
    auto path = yamlText(tree, &yamlMapping(tree), "Path");
    if (path && path->empty())
        path.reset();
    return path;
}

std::optional<std::string> bottlesCustomFolder(std::string_view text)
{
    const YamlTree tree = parseYamlConfig(text);
    auto folder = yamlText(tree, &yamlMapping(tree), "custom_bottles_path");
    if (folder && folder->empty())
        folder.reset();
    return folder;
}

} // namespace veltrix
