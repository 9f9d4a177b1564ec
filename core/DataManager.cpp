/// @file Sectioned data files.
#include "core/DataManager.h"

#include "core/BaseFile.h"
#include "core/mxassert.h"
#include "core/options.h"
#include "core/snart.h"
#include "core/strutil.h"
#include "core/trace.h"

#include <cstdlib>
#include <cstring>

namespace
{

// Keeps the sections in a linked list that the manager owns, and converts that list to and from
// one file image whose order comes from the subclass's sectionNames, not from the list. save
// builds the whole image in memory before it writes; load reads the file, lets the subclass judge
// the header and then replaces sections one by one. Lookups go through findSection, which moves
// current even when it finds nothing, so writing, reading and dumping can change current as well.
const char* const TEMP_SECTION = "T$e$m$p";
constexpr int HEADER_SIZE = 2;

Section* newSection(const char* name, int bufferSize)
{
    auto* s = new Section;
    copyText(s->name, sizeof s->name, name);
    s->stream = MemStream(bufferSize);
    return s;
}

} // namespace

DataManager::~DataManager()
{
    while (root)
    {
        Section* next = root->next;
        delete root;
        root = next;
    }
}

Section* DataManager::createSection(const char* name)
{
    if (Section* old = findSection(name))
        removeSection(old);
    Section* s = newSection(name, SECTION_INITIAL_SIZE);
    appendSection(s);
    return s;
}

void DataManager::appendSection(Section* section)
{
    Section** tail = &root;
    Section* last = nullptr;
    for (; *tail; tail = &(*tail)->next)
        last = *tail;
    // The section that stops being last gives up its spare buffer: one created with 16384 bytes
    // and holding 100 shrinks to 100, and an empty one releases its buffer.
    if (last)
    {
        MemStream& m = last->stream;
        if (m.end == 0)
            m.release();
        else
        {
            m.resize(m.end);
            m.pos = m.end;
        }
    }
    section->next = nullptr;
    *tail = section;
    current = section;
}

Section* DataManager::findSection(const char* name)
{
    // Cleared first, so that after a miss current is null and not a section from an earlier
    // lookup.
    current = nullptr;
    for (Section* s = root; s; s = s->next)
        if (strEqualNoCase(s->name, name ? name : ""))
        {
            current = s;
            break;
        }
    return current;
}

Section* DataManager::selectSection(const char* name, bool allowEmpty)
{
    if (!MX_ASSERT_TEXT(findSection(name) != nullptr, "current"))
        return nullptr;
    // Only reports: an empty section is still rewound and returned.
    if (!allowEmpty)
        MX_ASSERT_TEXT(!current->isEmpty(), "!current->isEmpty()");
    current->stream.pos = 0;
    return current;
}

void DataManager::removeSection(Section* section)
{
    Section** link = &root;
    while (*link && *link != section)
        link = &(*link)->next;
    if (!MX_ASSERT_TEXT(*link != nullptr, "temp->next"))
        return;
    *link = section->next;
    // current must not keep pointing at the section freed below.
    if (current == section)
        current = nullptr;
    delete section;
}

Section* DataManager::renameSection(const char* newName, const char* oldName)
{
    // Names that differ only in case mean the same section; without this test it would be deleted
    // instead of renamed.
    if (!strEqualNoCase(newName, oldName))
        if (Section* existing = findSection(newName))
            removeSection(existing);
    Section* s = findSection(oldName);
    if (s)
        copyText(s->name, sizeof s->name, newName);
    current = s;
    return current;
}

Section* DataManager::copySection(DataManager& other, const char* name)
{
    Section* src = other.findSection(name);
    if (!MX_ASSERT(src))
        return nullptr;
    Section* s = createSection(name);
    if (src->stream.buffer)
    {
        const int n = src->stream.end;
        auto* block = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(n > 0 ? n : 1)));
        if (n > 0)
            std::memcpy(block, src->stream.buffer, static_cast<size_t>(n));
        // The copied block takes the place of the 16384-byte buffer from createSection and has no
        // room beyond its n bytes.
        s->stream.adopt(block, n, n);
    }
    s->stream.pos = 0;
    return s;
}

Section* DataManager::reserveSection(const char* name, int n)
{
    Section* src = findSection(name);
    if (!MX_ASSERT(src))
        return nullptr;
    if (src->stream.end >= n)
        return current;
    // Growing builds a second section and lets renameSection delete the first, so earlier pointers
    // to the section become invalid and it moves to the end of the list. With 10 bytes present and
    // n 100, bytes 0 to 9 are copied and position and end become 100.
    Section* temp = newSection(TEMP_SECTION, n);
    if (src->stream.end > 0)
        std::memcpy(temp->stream.buffer, src->stream.buffer, static_cast<size_t>(src->stream.end));
    temp->stream.pos = temp->stream.end = n;
    appendSection(temp);
    return renameSection(name, TEMP_SECTION);
}

void DataManager::createAllSections()
{
    if (!MX_ASSERT_TEXT(root == nullptr, "root==0"))
        return;
    const char* list = sectionNames();
    for (int i = 0;; ++i)
    {
        const char* name = snartItem(list, i);
        if (!*name)
            break;
        createSection(name);
    }
}

bool DataManager::writeSections(MemStream& out)
{
    MemStream image(SECTIONED_IMAGE_SIZE);
    writeHeader(image);
    const char* list = sectionNames();
    for (int i = 0;; ++i)
    {
        const char* name = snartItem(list, i);
        if (!*name)
            break;
        Section* s = findSection(name);
        MX_ASSERT(s);
        const int bytes = s ? s->stream.end : 0;
        image.closeMark();
        // The 2 is the length field in front of the section. With the position at 2, a section of
        // 32763 bytes gives 32767 and passes, while 32764 gives 32768 and is refused.
        if (!MX_ASSERT_TEXT(image.pos + 2 + bytes < SECTIONED_IMAGE_SIZE, "destStream.pos + s->end < destStream.alloc"))
        {
            trace(9, "%s: the image would not fit in %d bytes; nothing written\n", fileName(), SECTIONED_IMAGE_SIZE);
            return false;
        }
        image.openMark();
        if (bytes > 0)
            image.write(s->stream.buffer, bytes);
    }
    // The last section has no successor in the loop to close its mark.
    image.closeMark();
    // Read before detach, because C++ does not fix the order in which the arguments of one call
    // are evaluated.
    const int end = image.end;
    const int size = image.size;
    out.adopt(image.detach(), end, size);
    out.pos = 0;
    return true;
}

bool DataManager::readSections(MemStream& in)
{
    if (!MX_ASSERT_TEXT(in.pos == HEADER_SIZE, "srcStream.pos == 2"))
        return false;
    const char* list = sectionNames();

    // Every length must count itself and stay inside the data before anything changes.
    int count = 0;
    // With 20 bytes of data, a length of 10 at position 2 leads on to 12, where a length of 9
    // would reach 21 and refuse the image. The smallest length, 2, is an empty section.
    for (int at = in.pos;; ++count)
    {
        if (!*snartItem(list, count))
            break;
        const int length = in.peekUInt16(at);
        if (at + 2 > in.end || length < 2 || at + length > in.end)
        {
            trace(19, "%s: section %s at %d does not fit the %d bytes of data; image refused\n", fileName(),
                  snartItem(list, count), at, in.end);
            return false;
        }
        at += length;
    }

    for (int i = 0; i < count; ++i)
    {
        const char* name = snartItem(list, i);
        const int bytes = in.peekUInt16(in.pos) - 2;
        in.pos += 2;
        Section* fresh = newSection(name, bytes > 0 ? bytes : 1);
        if (bytes > 0)
            std::memcpy(fresh->stream.buffer, in.buffer + in.pos, static_cast<size_t>(bytes));
        fresh->stream.end = bytes;
        in.pos += bytes;

        Section* old = findSection(name);
        // The kept section stays at its place in the list; an empty one without a counterpart is
        // still appended, so that its name can be found afterwards.
        if (old && fresh->isEmpty())
        {
            delete fresh;
            continue;
        }
        if (old)
            removeSection(old);
        appendSection(fresh);
    }
    return true;
}

int DataManager::save()
{
    if (readOnlyForts)
        return 0;
    makeFileWritable(fileName());
    MemStream image;
    if (!writeSections(image))
        return 0;
    return saveWholeFile(fileName(), image.buffer, image.end);
}

int DataManager::load()
{
    int64_t size = 0;
    char* block = loadWholeFile(fileName(), true, &size, 0);
    if (!block)
        return 0;
    // The stream counts in int, so a larger size would not survive the casts below.
    if (size > INT32_MAX)
    {
        trace(19, "%s: %lld bytes is too large for a sectioned file\n", fileName(), size);
        std::free(block);
        return 0;
    }
    MemStream in;
    // The stream holds the block from here on, so the returns below do not free it.
    in.adopt(reinterpret_cast<unsigned char*>(block), static_cast<int>(size), static_cast<int>(size));
    // readSections accepts only position 2, so a subclass's readHeader has to leave the stream
    // there.
    if (!readHeader(in))
        return 0;
    return readSections(in) ? 1 : 0;
}

void DataManager::dump(const char* label)
{
    trace(29, "File %s: %s\n", fileName(), label ? label : "");
    const char* list = sectionNames();
    // Counts section contents only; the header and the two-byte lengths in the file come on top.
    int total = 0;
    for (int i = 0;; ++i)
    {
        const char* name = snartItem(list, i);
        if (!*name)
            break;
        if (Section* s = findSection(name))
            total += s->stream.end;
        else
            trace(29, "ERROR: Missing section %s\n", name);
    }
    trace(29, "%04d bytes total.\n", total);
}
