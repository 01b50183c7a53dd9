/*
 * Keeps the cell texts of list rows back to back in large chunks, so a row needs no allocation of
 * its own. append(), appendCopy() and replace() take new room through reserve() at the end of the
 * last chunk and hand back a Place the caller must keep. m_used grows with rows written and
 * m_unused with rows replaced or released; from these wantsCompaction() tells when compact()
 * should rewrite the rows in use and update their places. Adding rows never moves the bytes of
 * earlier ones.
 */
#include "matching/PackedTexts.h"

#include <algorithm>
#include <bit>
#include <utility>
#include <numeric>

namespace yq {

PackedTexts::PackedTexts(int cells)
    : m_cells(std::max(cells, 0))
{
}

PackedTexts::PackedTexts(const PackedTexts &other)
    : m_cells(other.m_cells)
    , m_used(other.m_used)
    , m_unused(other.m_unused)
{
    m_chunks.reserve(other.m_chunks.size());
    for (const Chunk &c : other.m_chunks) {
        Chunk copy;
        // The copy has no spare room, so its next row opens a new chunk. Chunk numbers and offsets
        // stay the same, so places from the original hold here too.
        copy.capacity = c.size;
        copy.size = c.size;
        copy.bytes.reset(new char[std::max<size_t>(c.size, 1)]);
        std::memcpy(copy.bytes.get(), c.bytes.get(), c.size);
        m_chunks.push_back(std::move(copy));
    }
}

PackedTexts &PackedTexts::operator=(const PackedTexts &other)
{
    if (this != &other)
        *this = PackedTexts(other);
    return *this;
}

void PackedTexts::clear()
{
    m_chunks.clear();
    m_chunks.shrink_to_fit();
    m_used = 0;
    m_unused = 0;
}

PackedTexts::Place PackedTexts::reserve(std::vector<Chunk> &chunks, size_t bytes)
{
    // Only the last chunk is tried; room left at the end of earlier ones stays empty. The
    // subtraction cannot wrap, as size never exceeds capacity.
    if (chunks.empty() || chunks.back().capacity - chunks.back().size < bytes) {
        // A row longer than a chunk gets one of its own.
        Chunk c;
        c.capacity = std::max(kChunkBytes, bytes);
        // Not initialised: the pages are only touched as rows are written.
        c.bytes.reset(new char[c.capacity]);
        chunks.push_back(std::move(c));
    }
    Chunk &last = chunks.back();
    const Place place{quint32(chunks.size() - 1), quint32(last.size)};
    last.size += bytes;
    return place;
}

PackedTexts::Place PackedTexts::append(const QByteArrayView *cells)
{
    // Cells of 2, 0 and 300 bytes take 3 + 2 + 0 + (300 + 4) = 309 bytes, with the length bytes 2,
    // 0 and 255.
    size_t bytes = size_t(m_cells);
    for (int i = 0; i < m_cells; ++i)
        bytes += size_t(cells[i].size()) + (cells[i].size() >= kLong ? kLengthBytes : 0);
    const Place place = reserve(m_chunks, bytes);
    m_used += bytes;
    auto *lengths = reinterpret_cast<uchar *>(at(place));
    char *text = reinterpret_cast<char *>(lengths) + m_cells;
    for (int i = 0; i < m_cells; ++i) {
        const size_t length = size_t(cells[i].size());
        if (length < kLong) {
            lengths[i] = uchar(length);
        } else {
            lengths[i] = kLong;
            const auto stored = quint32(length);
            std::memcpy(text, &stored, kLengthBytes);
            text += kLengthBytes;
        }
        // An empty view may hold a null pointer, which memcpy must not be given even for no bytes.
        if (length > 0)
            std::memcpy(text, cells[i].data(), length);
        text += length;
    }
    return place;
}

size_t PackedTexts::rowBytes(Place place) const
{
    const auto *lengths = reinterpret_cast<const uchar *>(m_chunks[place.chunk].bytes.get() + place.start);
    const char *text = reinterpret_cast<const char *>(lengths) + m_cells;
    for (int i = 0; i < m_cells; ++i)
        text += lengths[i] != kLong ? lengths[i] : kLengthBytes + longLength(text);
    return size_t(text - reinterpret_cast<const char *>(lengths));
}

PackedTexts::Place PackedTexts::appendCopy(const PackedTexts &from, Place place)
{
    const size_t bytes = from.rowBytes(place);
    const Place copy = reserve(m_chunks, bytes);
    m_used += bytes;
    // The source is looked up only after reserve(), which may have moved the chunk records when
    // both stores are the same one.
    std::memcpy(at(copy), from.m_chunks[place.chunk].bytes.get() + place.start, bytes);
    return copy;
}

PackedTexts::Place PackedTexts::replace(Place place, int cell, QByteArrayView text)
{
    const QByteArrayView old = this->cell(place, cell);
    if (old.size() == text.size()) {
        if (!text.isEmpty())
            std::memcpy(const_cast<char *>(old.data()), text.data(), size_t(text.size()));
        return place;
    }
    std::vector<QByteArrayView> cells(static_cast<size_t>(m_cells));
    for (int i = 0; i < m_cells; ++i)
        cells[size_t(i)] = i == cell ? text : this->cell(place, i);
    // The old row stays where it is until compact(), so the views above stay
    // valid while the new one is written.
    const Place moved = append(cells.data());
    // m_used goes on counting the old row: a 20-byte row whose short cell grows by 2 adds 22 to
    // m_used and 20 to m_unused.
    release(place);
    return moved;
}

bool PackedTexts::wantsCompaction() const
{
    // With 16 MiB written, more than 2 MiB must lie unused; below 8 MiB the floor of one chunk
    // decides.
    return m_unused > kChunkBytes && m_unused > m_used / 8;
}

std::vector<quint32> PackedTexts::storageOrder(const std::vector<Place> &places)
{
    const size_t count = places.size();
    std::vector<quint32> order(count);
    std::iota(order.begin(), order.end(), 0u);
    const auto before = [](const Place &x, const Place &y) {
        return x.chunk != y.chunk ? x.chunk < y.chunk : x.start < y.start;
    };
    // Rows as they were loaded lie in their order already.
    if (std::is_sorted(places.begin(), places.end(), before))
        return order;
    quint32 lastChunk = 0;
    quint32 lastStart = 0;
    for (const Place &p : places) {
        lastChunk = std::max(lastChunk, p.chunk);
        lastStart = std::max(lastStart, p.start);
    }
    // 1000 rows in chunks 0 to 2, the highest start being 1,000,000, need 10 index bits and 2 + 20
    // key bits: 32 of the 64 an item has.
    const int indexBits = std::bit_width(quint64(count));
    const int startBits = std::bit_width(lastStart);
    const int keyBits = std::bit_width(lastChunk) + startBits;
    if (indexBits + keyBits > 64) {
        std::sort(order.begin(), order.end(), [&](quint32 a, quint32 b) { return before(places[a], places[b]); });
        return order;
    }
    // A radix sort on (chunk, start) with each index in the low bits: a few
    // passes of at most 13 bits instead of a comparison sort, the same order.
    std::vector<quint64> items(count);
    std::vector<quint64> spare(count);
    for (size_t i = 0; i < count; ++i)
        items[i] = (((quint64(places[i].chunk) << startBits) | places[i].start) << indexBits) | i;
    // 22 key bits give (22 + 12) / 13 = 2 passes of 11 bits each.
    const int passes = (keyBits + 12) / 13;
    const int digitBits = passes > 0 ? (keyBits + passes - 1) / passes : 0;
    std::vector<size_t> counts(size_t(1) << digitBits);
    const quint64 digitMask = (quint64(1) << digitBits) - 1;
    for (int pass = 0; pass < passes; ++pass) {
        const int shift = indexBits + pass * digitBits;
        std::fill(counts.begin(), counts.end(), 0);
        for (const quint64 item : items)
            ++counts[size_t((item >> shift) & digitMask)];
        // Turns the counts into each digit's first position: 3, 1, 2 becomes 0, 3, 4.
        size_t total = 0;
        for (size_t &c : counts)
            total += std::exchange(c, total);
        // Going forward keeps items with equal digits in the order of the pass before; otherwise
        // the higher digits would undo the sorting by the lower ones.
        for (const quint64 item : items)
            spare[counts[size_t((item >> shift) & digitMask)]++] = item;
        items.swap(spare);
    }
    const quint64 indexMask = (quint64(1) << indexBits) - 1;
    for (size_t i = 0; i < count; ++i)
        order[i] = quint32(items[i] & indexMask);
    return order;
}

void PackedTexts::compact(std::vector<Place> &places)
{
    // Freeing chunks on the way relies on this order: once a row lies in chunk n, no later row is
    // read from below n. A row left out of places is not copied, and its old place no longer
    // holds.
    const std::vector<quint32> order = storageOrder(places);
    std::vector<Chunk> fresh;
    size_t used = 0;
    quint32 passed = 0; // chunks below this one are freed
    for (const quint32 row : order) {
        const Place old = places[row];
        for (; passed < old.chunk; ++passed)
            m_chunks[passed] = Chunk();
        const size_t bytes = rowBytes(old);
        const Place now = reserve(fresh, bytes);
        std::memcpy(fresh[now.chunk].bytes.get() + now.start, m_chunks[old.chunk].bytes.get() + old.start, bytes);
        places[row] = now;
        used += bytes;
    }
    m_chunks = std::move(fresh);
    m_used = used;
    m_unused = 0;
}

qint64 PackedTexts::heldBytes() const
{
    qint64 bytes = qint64(m_chunks.capacity() * sizeof(Chunk));
    for (const Chunk &c : m_chunks)
        bytes += qint64(c.capacity);
    return bytes;
}

} // namespace yq
