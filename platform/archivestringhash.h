#pragma once

#include <QHashFunctions>
#include <QString>
#include <QStringView>

#include <cstring>

// A quick seeded hash for the archivers' string tables. Qt's string hash is
// SipHash on baseline builds, and an archive hashes every key and string it
// writes; this one mixes eight bytes at a time. The seed is Qt's per-process
// one, so crafted names cannot be lined up to collide.
struct ArchiveStringHash
{
    size_t operator()(QStringView text) const noexcept
    {
        constexpr quint64 k = 0x9e3779b97f4a7c15ULL;
        const char *p = reinterpret_cast<const char *>(text.utf16());
        size_t left = size_t(text.size()) * 2;
        quint64 h = quint64(QHashSeed::globalSeed()) ^ (left * k);
        auto mix = [&](quint64 v) {
            h = (h ^ v) * k;
            h ^= h >> 29;
        };
        for (; left >= 8; left -= 8, p += 8) {
            quint64 v;
            std::memcpy(&v, p, 8);
            mix(v);
        }
        if (left) {
            quint64 v = 0;
            std::memcpy(&v, p, left);
            mix(v);
        }
        h *= k;
        return size_t(h ^ (h >> 32));
    }
    size_t operator()(const QString &text) const noexcept { return (*this)(QStringView(text)); }
};
