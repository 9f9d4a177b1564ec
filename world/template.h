/// @file A player's fort between games: the template slots, the sectioned template file
/// with its chunks, and the squid records stored per chunk cell.
#pragma once

#include <cstdint>

#include "core/DataManager.h"
#include "core/fortIdentity.h"
#include "world/ChunkMap.h"

class Squid;

inline constexpr int TEMPLATE_VERSION = 70;
inline constexpr int TEMPLATE_LOCKED = 254;
inline constexpr int TEMPLATE_STATE_SIZE = 28;
inline constexpr int TEMPLATE_CHUNK_VERSION = 2;
/// Type codes from this one up are bridges of owner 255 - code.
inline constexpr int TEMPLATE_BRIDGE_CODE = 246;
/// Contents records nest no deeper than this; deeper ones are refused.
inline constexpr int TEMPLATE_MAX_NESTING = 8;

extern int templateReadDepth;   ///< nonzero while template chunks are read (`duringLoad`)
extern int templateChunkVersion;
extern int templateSquidMode;   ///< 1 territory chunks, 2 chaff
extern int coreDataTag;
extern uint32_t battleSaveGenusMask;
/// The genus bits of the squids a fort keeps when its template is read in fort mode
/// (island, edgefarm, dais, residence); the fort editor keeps every squid.
inline constexpr uint32_t FORT_KEEP_GENUS_MASK = 0x40480002;
extern uint32_t fortKeepGenusMask;
inline constexpr uint32_t ownerSavedGenusMask = 0x5d77cf00;
inline constexpr uint32_t ownerlessGenusMask = 0x10002000;

/// The sum of name bytes shifted by 8 x (position mod 4); 0 for an empty name.
uint32_t typeNameHash(const char* name);
/// A stored type code under the loaded conversion table; codes no type answers read as 0.
int convertTypeCode(int code);

class TemplateFile : public DataManager
{
public:
    explicit TemplateFile(const char* name);
    const char* fileName() override { return name; }
    const char* sectionNames() override;
    void writeHeader(MemStream& out) override;
    int readHeader(MemStream& in) override;
    void setName(const char* newName);

    char name[256] = {};
    int version = 0;
    int lockFlag = -1; ///< -1 unknown (a new file), else 0 or 1
};

class Template
{
public:
    Template() = default;
    ~Template();
    Template(const Template&) = delete;
    Template& operator=(const Template&) = delete;

    /// A new template with every chunk empty; an existing file of that name is deleted.
    void create(const char* fileName, bool noSave = false);
    /// 1 when the file was loaded; a file of another version is refused and kept.
    int open(const char* fileName);
    void close();
    bool isOpen() const { return file != nullptr; }
    bool isMine() const;
    int getPlayerId() const;
    bool isCalled(const char* name) const;
    /// Open, not locked and not read-only.
    bool isEditable() const;
    void rename(const char* newName);
    int write();
    int save() { return write(); }
    const char* getFileName() const { return file ? file->name : ""; }

    uint8_t* getState();
    void writeSubscriber(int subId, const char* name);
    void readSubscriber(int& subId, char* name, int size);
    void getSubscriberName(char* name, int size);
    void writeMission();
    void readMission();
    void writeCoreData();
    void readCoreData();
    void writeBadges();
    void readBadges();
    void writeTerrList(const Terr* list);
    void readTerrList(Terr* list);
    void updateTerrList();
    void writeTypeNames();
    void loadTypeConversion();
    void writeTechnology();
    void readTechnology();
    void writeMoney();
    void readMoney();
    void writeDeck();
    void readDeck();
    void writeTerritories();
    void readTerritories(int first, int end);
    void saveBattle();
    void saveFort();
    void makeStrippedImage(MemStream& out);
    /// Checks a received image whole (sizes, chunk formats, type codes, nesting) before
    /// any of it replaces this template's chunks; answers success.
    int loadStrippedImage(const uint8_t* bytes, int size);
    void serialize(MemStream& out);

    TemplateFile* file = nullptr;
    bool duplicate = false;
    bool readOnly = false;
    int readOnlyWord = 0;
    bool noSave = false;
    int slot = 0;

private:
    bool requireOpen() const;
    Section* chunk(const char* name);
};

/// The slot of a player id 1..8 (another id is reported and answers slot 1).
Template& templateSlot(int playerId);
/// The local player's slot.
Template& myTemplate();
void closeAllTemplates();
void saveMyTemplate();
void saveMyTemplateIfOpen();
/// The fort editor's own values, set when it is entered: a fort read there keeps every
/// squid (the genus mask with all bits) and has every piece type in its deck (fullDeck).
/// The game reset clears fullDeck and puts the mask back (resetFortEditorValues).
void enterFortEditorValues();
void resetFortEditorValues();
void dropTypeConversion();

/// One squid record into a chunk cell whose first tile is (cellX, cellY); 1 when written.
int writeTemplateSquid(MemStream& out, Squid& squid, int cellX, int cellY);
/// One squid record read and created; 0 when the record is broken or no sid was had.
int readTemplateSquid(MemStream& in, int cellX, int cellY, int defaultOwner);
/// The chunk-cell record of the cell whose first tile is (cellX, cellY); answers the count.
int writeChunkCell(MemStream& out, int cellX, int cellY);
/// 0 when the record is broken or squids could not be made.
int readChunkCell(MemStream& in, int cellX, int cellY, int defaultOwner);
void writeContents(MemStream& out, Squid& container);
int readContents(Squid& container, MemStream& in, int formFlags);
/// Walks a chunk's records without creating anything: whether they are well formed.
bool checkTerritoryChunk(MemStream& in);
bool checkContents(MemStream& in, int depth);
