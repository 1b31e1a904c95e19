// A YAML document from libyaml's events, kept as a small tree.

#include "platform/YamlTree.h"

#include <yaml.h>

#include <array>
#include <map>
#include <memory>

namespace veltrix {

namespace {

// Deeper than any launcher writes its settings (Bottles' bottle.yml, the deepest, has four
// levels), and shallow enough that a file of brackets costs no more than its bytes.
constexpr std::size_t kMaxDepth = 64;

std::string text(const yaml_char_t *bytes, std::size_t length)
{
    return {reinterpret_cast<const char *>(bytes), length};
}

std::string anchorOf(const yaml_char_t *anchor)
{
    return anchor ? std::string(reinterpret_cast<const char *>(anchor)) : std::string();
}

// What YAML 1.1 reads as null when it is written plain (PyYAML's resolver).
bool isPlainNull(std::string_view s)
{
    return s.empty() || s == "~" || s == "null" || s == "Null" || s == "NULL";
}

struct ParserDeleter
{
    void operator()(yaml_parser_t *parser) const
    {
        yaml_parser_delete(parser);
        delete parser;
    }
};

struct Event
{
    yaml_event_t event{};
    bool held = false;
    ~Event()
    {
        if (held)
            yaml_event_delete(&event);
    }
};

[[noreturn]] void fail(const yaml_parser_t &parser)
{
    std::string message = parser.problem ? parser.problem : "not YAML";
    if (parser.context)
        message = std::string(parser.context) + ": " + message;
    throw YamlError("line " + std::to_string(parser.problem_mark.line + 1) + ", column " +
                    std::to_string(parser.problem_mark.column + 1) + ": " + message);
}

} // namespace

const YamlTree::Node *YamlTree::value(const Node *node, std::string_view key) const
{
    if (!node || node->kind != Kind::Mapping)
        return nullptr;
    const Node *found = nullptr;
    for (const auto &[name, index] : node->children) {
        if (name == key)
            found = &m_nodes[index];
    }
    return found;
}

std::optional<std::string> YamlTree::string(const Node *node)
{
    if (!node || node->kind != Kind::Scalar)
        return std::nullopt;
    if (!node->quoted) {
        static constexpr std::array<std::string_view, 18> kBooleans = {
            "yes",   "Yes",   "YES",   "no", "No", "NO", "true", "True", "TRUE",
            "false", "False", "FALSE", "on", "On", "ON", "off",  "Off",  "OFF"};
        for (const std::string_view b : kBooleans) {
            if (node->text == b)
                return std::nullopt;
        }
    }
    return node->text;
}

YamlTree YamlTree::parse(std::string_view input)
{
    const std::unique_ptr<yaml_parser_t, ParserDeleter> parser(new yaml_parser_t{});
    if (!yaml_parser_initialize(parser.get()))
        throw YamlError("out of memory");
    yaml_parser_set_input_string(
        parser.get(), reinterpret_cast<const unsigned char *>(input.data()), input.size());

    YamlTree tree;
    tree.m_nodes.emplace_back(); // index 0: the null that an empty document and a lost alias are
    std::size_t root = 0;
    int documents = 0;

    struct Open
    {
        std::size_t node;
        bool expectKey = true;
        std::string key;
    };
    std::vector<Open> open;
    std::map<std::string, std::size_t> anchors;

    // A finished node (or a collection just opened) takes its place in the one around it.
    const auto place = [&](std::size_t index) {
        if (open.empty()) {
            root = index;
            return;
        }
        Open &around = open.back();
        Node &parent = tree.m_nodes[around.node];
        if (parent.kind == Kind::Sequence) {
            parent.children.emplace_back(std::string(), index);
        } else if (around.expectKey) {
            const Node &key = tree.m_nodes[index];
            around.key = key.kind == Kind::Scalar ? key.text : std::string();
            around.expectKey = false;
        } else {
            parent.children.emplace_back(std::move(around.key), index);
            around.key.clear();
            around.expectKey = true;
        }
    };
    const auto anchor = [&](const yaml_char_t *name, std::size_t index) {
        if (name)
            anchors[anchorOf(name)] = index;
    };

    for (;;) {
        Event e;
        if (!yaml_parser_parse(parser.get(), &e.event))
            fail(*parser);
        e.held = true;
        const yaml_event_t &event = e.event;
        switch (event.type) {
        case YAML_STREAM_END_EVENT:
            tree.m_root = root;
            return tree;
        case YAML_DOCUMENT_START_EVENT:
            if (++documents > 1)
                throw YamlError("line " + std::to_string(event.start_mark.line + 1) +
                                ": a second document, where one is expected");
            break;
        case YAML_SCALAR_EVENT: {
            Node node;
            node.text = text(event.data.scalar.value, event.data.scalar.length);
            node.quoted = event.data.scalar.style != YAML_PLAIN_SCALAR_STYLE &&
                          event.data.scalar.style != YAML_ANY_SCALAR_STYLE;
            if (!node.quoted && isPlainNull(node.text)) {
                node.kind = Kind::Null;
                node.text.clear();
            } else {
                node.kind = Kind::Scalar;
            }
            tree.m_nodes.push_back(std::move(node));
            anchor(event.data.scalar.anchor, tree.m_nodes.size() - 1);
            place(tree.m_nodes.size() - 1);
            break;
        }
        case YAML_ALIAS_EVENT: {
            // The node the anchor named, shared, never copied: an alias costs what it weighs.
            const auto found = anchors.find(anchorOf(event.data.alias.anchor));
            place(found == anchors.end() ? 0 : found->second);
            break;
        }
        case YAML_SEQUENCE_START_EVENT:
        case YAML_MAPPING_START_EVENT: {
            if (open.size() >= kMaxDepth)
                throw YamlError("line " + std::to_string(event.start_mark.line + 1) +
                                ": nested deeper than " + std::to_string(kMaxDepth) + " levels");
            const bool mapping = event.type == YAML_MAPPING_START_EVENT;
            Node node;
            node.kind = mapping ? Kind::Mapping : Kind::Sequence;
            tree.m_nodes.push_back(std::move(node));
            const std::size_t index = tree.m_nodes.size() - 1;
            anchor(mapping ? event.data.mapping_start.anchor : event.data.sequence_start.anchor,
                   index);
            place(index);
            open.push_back({index, true, {}});
            break;
        }
        case YAML_SEQUENCE_END_EVENT:
        case YAML_MAPPING_END_EVENT:
            open.pop_back();
            break;
        default:
            break;
        }
    }
}

} // namespace veltrix
