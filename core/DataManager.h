/// @file Sectioned data files: named sections held as memory streams, written as one
/// image (a two-byte header, then each listed section behind its 16-bit length) and
/// read back by the subclass's list of section names.
#pragma once

#include "core/MemStream.h"

constexpr int SECTION_INITIAL_SIZE = 16384;
constexpr int SECTIONED_IMAGE_SIZE = 32768;
constexpr int SECTION_NAME_MAX = 39;

struct Section
{
    MemStream stream;
    char name[SECTION_NAME_MAX + 1] = {};
    Section* next = nullptr;

    bool isEmpty() const { return stream.isEmpty(); }
};

class DataManager
{
public:
    virtual ~DataManager();

    /// The file's name.
    virtual const char* fileName() = 0;
    /// The section list: "/First/Second/.../" ended by an empty name ("//").
    virtual const char* sectionNames() = 0;
    /// Writes the two-byte header; the base writes nothing.
    virtual void writeHeader(MemStream& out) {}
    /// Reads and judges the header; the base accepts without reading.
    virtual int readHeader(MemStream& in) { return 1; }

    /// Replaces a section of that name by a new empty one of SECTION_INITIAL_SIZE bytes.
    Section* createSection(const char* name);
    /// Trims the last section to its bytes, then appends section; it becomes current.
    void appendSection(Section* section);
    /// The section of that name (without case), which becomes current; null when none.
    Section* findSection(const char* name);
    /// The section for reading from its start; a missing section raises "current", an
    /// empty one "!current->isEmpty()" unless allowEmpty.
    Section* selectSection(const char* name, bool allowEmpty = false);
    /// Unlinks and frees a section of this manager ("temp->next" for any other).
    void removeSection(Section* section);
    /// Gives the section oldName the name newName, replacing a section of that name.
    Section* renameSection(const char* newName, const char* oldName);
    /// A copy here of other's section of that name ("src" when it has none).
    Section* copySection(DataManager& other, const char* name);
    /// Grows the section to at least n bytes, the new bytes zero, position at n.
    Section* reserveSection(const char* name, int n);
    /// Creates every listed section ("root==0" when sections exist already).
    void createAllSections();

    /// Builds the file image into out. A missing section is reported and written empty;
    /// an image that would reach SECTIONED_IMAGE_SIZE bytes is reported and nothing is
    /// built. Answers success.
    bool writeSections(MemStream& out);
    /// Reads the sections of an image whose header has been read (position 2). The
    /// lengths are checked against the data first: an image whose sections do not fit
    /// it is refused (traced) and nothing changes. A non-empty section replaces this
    /// manager's section of its name, an empty one keeps it. Answers success.
    bool readSections(MemStream& in);

    /// Writes the image under fileName() (a new file renamed over the old one) unless
    /// the option "readOnlyForts" is set. Answers 1 when saved.
    int save();
    /// Reads the file; 1 when it exists, its header is accepted and its sections fit.
    int load();
    /// Traces the file name, missing sections and the total size at level 29.
    void dump(const char* label = nullptr);

    Section* root = nullptr;
    Section* current = nullptr;
};
