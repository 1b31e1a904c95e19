#pragma once

// A YAML document as the launchers' own readers see it (PyYAML's safe loader over libyaml, which
// Lutris and Bottles use): mappings, sequences and scalars, read with libyaml. Only what a
// look-up of a few keys needs is kept: no tags, no number or date types.

#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace veltrix {

class YamlError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

class YamlTree
{
public:
    enum class Kind
    {
        Null, // an empty document, a plain null ("", "~", "null"), an alias of nothing
        Scalar,
        Sequence,
        Mapping
    };

    struct Node
    {
        Kind kind = Kind::Null;
        std::string text;    // a scalar's
        bool quoted = false; // a scalar written in quotes (or as a block): always a string
        // A mapping's pairs in the file's order (a key that is no scalar reads as ""), or a
        // sequence's items with empty keys; each an index into the tree's nodes.
        std::vector<std::pair<std::string, std::size_t>> children;
    };

    [[nodiscard]] const Node &root() const { return m_nodes[m_root]; }
    // The node a child's index names, below size(). An alias shares the node its anchor named,
    // so a tree of aliases may lead back to a node it came from.
    [[nodiscard]] const Node &node(std::size_t index) const { return m_nodes.at(index); }
    [[nodiscard]] std::size_t size() const { return m_nodes.size(); }
    // The value of `key` in the mapping `node`: the last one, as PyYAML keeps it. Null when
    // `node` is none, or no mapping, or has no such key.
    [[nodiscard]] const Node *value(const Node *node, std::string_view key) const;
    // The text of `node` where PyYAML would load it as a string: a quoted scalar, or a plain one
    // that is no null and no boolean of YAML 1.1 ("true", "no", "off", ...). Nothing otherwise.
    [[nodiscard]] static std::optional<std::string> string(const Node *node);

    // The one document of `text`. Throws YamlError, with the line and column, for a text libyaml
    // does not accept, one with several documents (which PyYAML's safe_load refuses too), or
    // one nested deeper than any launcher's config is.
    [[nodiscard]] static YamlTree parse(std::string_view text);

private:
    std::vector<Node> m_nodes; // first a null, for an empty document and an alias of nothing
    std::size_t m_root = 0;
};

} // namespace veltrix
