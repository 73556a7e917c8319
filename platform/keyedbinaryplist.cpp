/*
 * Rebuilds a libplist tree as a binary property list through BinaryPlistWriter. add walks the tree
 * depth first, writing each child before the container that holds it, and returns the writer's
 * reference for the node. A node type with no case here, or nesting past kMaxDepth, makes add
 * return nullopt all the way up, and keyedBinaryPlist then gives an empty result.
 */
#include "platform/keyedbinaryplist.h"

#include "platform/binaryplistwriter.h"

#include <plist/plist.h>

#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace {

constexpr int kMaxDepth = 64;

std::optional<BinaryPlistWriter::Ref> add(BinaryPlistWriter &out, plist_t node, int depth)
{
    if (depth > kMaxDepth)
        return std::nullopt;
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t v = 0;
        plist_get_bool_val(node, &v);
        return out.boolean(v != 0);
    }
    case PLIST_UINT: {
        uint64_t v = 0;
        plist_get_uint_val(node, &v);
        return out.integer(v);
    }
    case PLIST_REAL: {
        double v = 0;
        plist_get_real_val(node, &v);
        return out.real(v);
    }
    case PLIST_DATE: {
        int32_t secs = 0;
        int32_t usecs = 0;
        plist_get_date_val(node, &secs, &usecs);
        // Seconds and microseconds are joined into one fractional value, e.g. 10 s and 500000 µs
        // give 10.5.
        return out.date(secs + usecs / 1e6);
    }
    case PLIST_UID: {
        uint64_t v = 0;
        plist_get_uid_val(node, &v);
        return out.uid(v);
    }
    case PLIST_DATA: {
        uint64_t length = 0;
        const char *bytes = plist_get_data_ptr(node, &length);
        // A null data pointer is written as empty data rather than read.
        return out.data(QByteArrayView(bytes, qsizetype(bytes ? length : 0)));
    }
    case PLIST_STRING:
    case PLIST_KEY: {
        uint64_t length = 0;
        const char *text = plist_get_string_ptr(node, &length);
        return out.stringUtf8(QByteArrayView(text, qsizetype(text ? length : 0)));
    }
    case PLIST_ARRAY: {
        std::vector<BinaryPlistWriter::Ref> refs;
        refs.reserve(plist_array_get_size(node));
        plist_array_iter it = nullptr;
        plist_array_new_iter(node, &it);
        bool ok = true;
        // The loop ends when libplist hands back no item; a failed child stops it at once, and the
        // iterator is still freed below.
        for (;;) {
            plist_t item = nullptr;
            plist_array_next_item(node, it, &item);
            if (!item)
                break;
            const auto ref = add(out, item, depth + 1);
            if (!(ok = ref.has_value()))
                break;
            refs.push_back(*ref);
        }
        std::free(it);
        if (!ok)
            return std::nullopt;
        return out.array(refs);
    }
    case PLIST_DICT: {
        std::vector<BinaryPlistWriter::Ref> pairs;
        plist_dict_iter it = nullptr;
        plist_dict_new_iter(node, &it);
        bool ok = true;
        for (;;) {
            char *key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, it, &key, &value);
            // Iteration ends when either key or value comes back null; the key, if any, is still
            // freed.
            if (!key || !value) {
                std::free(key);
                break;
            }
            // The key goes in before its value, so pairs alternates key, value as dictionary
            // expects.
            pairs.push_back(out.stringUtf8(QByteArrayView(key, qsizetype(std::strlen(key)))));
            std::free(key);
            const auto ref = add(out, value, depth + 1);
            if (!(ok = ref.has_value()))
                break;
            pairs.push_back(*ref);
        }
        std::free(it);
        if (!ok)
            return std::nullopt;
        return out.dictionary(pairs);
    }
    default:
        return std::nullopt;
    }
}

} // namespace

QByteArray keyedBinaryPlist(void *plist)
{
    if (!plist)
        return {};
    BinaryPlistWriter out;
    // Depth starts at 0 for the top node, so up to kMaxDepth container levels are accepted below
    // it.
    const auto top = add(out, plist_t(plist), 0);
    if (!top)
        return {};
    return out.finish(*top);
}
