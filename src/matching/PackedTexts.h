#pragma once

// The texts of list rows, packed: each row's cells lie together in one chunk
// of about a megabyte, led by one length byte per cell. A cell of 255 bytes
// or more has the length byte 255 and its length in four bytes in front of
// its text, so a long cell is held whole. A row costs its texts plus a byte
// per cell, and its Place (8 bytes) in the owner's row record; reading a cell
// adds up at most the lengths of the cells before it.
//
// The owner keeps each row's Place. Rows never share a place: replacing a
// cell with one of another length writes the row anew at the end and leaves
// the old bytes unused; once enough lie unused, the owner calls compact()
// with the places of all its rows. Views returned by cell() stay valid until
// the store next changes.

#include <QByteArrayView>

#include <cstring>
#include <memory>
#include <vector>

namespace yq {

class PackedTexts
{
public:
    struct Place {
        quint32 chunk = 0;
        quint32 start = 0;
    };

    explicit PackedTexts(int cells);
    PackedTexts(const PackedTexts &other);
    PackedTexts &operator=(const PackedTexts &other);
    PackedTexts(PackedTexts &&) noexcept = default;
    PackedTexts &operator=(PackedTexts &&) noexcept = default;

    int cellCount() const { return m_cells; }
    void clear();

    // Stores a row of cellCount() cells.
    Place append(const QByteArrayView *cells);
    // Stores a copy of a row of another store with as many cells.
    Place appendCopy(const PackedTexts &from, Place place);

    QByteArrayView cell(Place place, int cell) const
    {
        const auto *lengths = reinterpret_cast<const uchar *>(m_chunks[place.chunk].bytes.get() + place.start);
        const char *text = reinterpret_cast<const char *>(lengths) + m_cells;
        for (int i = 0; i < cell; ++i)
            text += lengths[i] != kLong ? lengths[i] : kLengthBytes + longLength(text);
        if (lengths[cell] != kLong)
            return QByteArrayView(text, lengths[cell]);
        return QByteArrayView(text + kLengthBytes, qsizetype(longLength(text)));
    }

    // Replaces one cell: in place when its length stays, otherwise the row is
    // written anew (the old bytes become unused). Returns the row's place.
    Place replace(Place place, int cell, QByteArrayView text);
    // The row at place is no longer used (a removed row).
    void release(Place place) { m_unused += rowBytes(place); }

    // Whether the unused bytes are worth giving back: more than an eighth of
    // the rows' bytes, and more than a chunk.
    bool wantsCompaction() const;
    // Writes every row anew without the unused bytes; places holds the place
    // of every row in use and is updated. Rows are copied in the order they
    // lie, and each chunk is freed once it is passed, so the store never
    // holds its rows twice.
    void compact(std::vector<Place> &places);
    // compact() over a row store's records, each holding its row's `place`,
    // when wantsCompaction() says so.
    template<typename Rows> void compactRows(Rows &rows)
    {
        if (!wantsCompaction())
            return;
        std::vector<Place> places(rows.size());
        for (size_t i = 0; i < rows.size(); ++i)
            places[i] = rows[i].place;
        compact(places);
        for (size_t i = 0; i < rows.size(); ++i)
            rows[i].place = places[i];
    }

    // The indices of places (rows of this store, no two alike) in the order
    // the rows lie: reading rows in this order streams through memory.
    static std::vector<quint32> storageOrder(const std::vector<Place> &places);

    // Bytes allocated for the texts (chunks and their list).
    qint64 heldBytes() const;

private:
    static constexpr uchar kLong = 255;
    static constexpr int kLengthBytes = 4;
    static constexpr size_t kChunkBytes = size_t(1) << 20;

    struct Chunk {
        std::unique_ptr<char[]> bytes;
        size_t size = 0;
        size_t capacity = 0;
    };

    static quint32 longLength(const char *at)
    {
        quint32 length;
        std::memcpy(&length, at, sizeof length);
        return length;
    }
    size_t rowBytes(Place place) const;
    // Room for a row of `bytes`; returns where it goes.
    Place reserve(std::vector<Chunk> &chunks, size_t bytes);
    char *at(Place place) { return m_chunks[place.chunk].bytes.get() + place.start; }

    int m_cells;
    std::vector<Chunk> m_chunks;
    size_t m_used = 0;   // bytes of rows written, unused ones included
    size_t m_unused = 0; // bytes of rows replaced or released
};

} // namespace yq
