/// @file Form squids: non-world squids that live in another squid's contained list and
/// attach a dependency, a process, a gump, a player or a counted item to it.
#pragma once

#include <cstdint>

#include "world/Squid.h"

/// Content form flags (16-bit).
inline constexpr int CFF_CARGO = 0x01;
inline constexpr int CFF_TECHNOLOGY = 0x04;
inline constexpr int CFF_TELEPORT = 0x08;
inline constexpr int CFF_PRODUCT = 0x10;
inline constexpr int CFF_WHOLE = 0x20; ///< the default
inline constexpr int CFF_BRIDGE_PIECE = 0x40;
inline constexpr int CFF_WORLD = 0x80;
inline constexpr int CFF_UNAVAILABLE = 0x100; ///< temporary: cleared by the periodic callback
inline constexpr int CFF_NEW = 0x200;
/// Bits that do not separate content forms into kinds.
inline constexpr int CFF_GROUPING_IGNORED = CFF_UNAVAILABLE | CFF_NEW;
/// Content flags of forms saved with the fort template.
inline constexpr int CFF_SAVED_MASK = 0x34;

/// Allocation flags of addContainedType.
inline constexpr int addPREDICTABLE = 0x20;
inline constexpr int addCLIENT = 0x10;

/// Size of the one buffer that squid and process records are written into.
inline constexpr int TRANSMIT_BUFFER_SIZE = 2048;

/// A deadline in tenths of a second of the game clock's `now`.
struct TenthsTimer
{
    int32_t deadline = 0;

    void start(int delay);
    bool expired() const;
};

/// Behaviour shared by every form.
class FormSquid : public Squid
{
public:
    int getStatus() const override { return pfCREATE; }
    void checkWorldOnly() override;
    /// Puts the form into a squid (the slot that world squids use for their owner).
    virtual void attach(int intoSid, int popFlags);
};

/// One half of a depend link: the form in the watcher names its partner in the watched
/// squid, and the other way round.
class DependForm : public FormSquid
{
public:
    uint16_t watcherFid = 0; ///< partner form in the watcher
    uint16_t watchedFid = 0; ///< partner form in the watched squid

    void onDestroy(int popFlags) override;
    void onContainerDestroy(int containerSid) override;
    int writeStatePacket(uint8_t* buffer, int full) override;
    void dump() override;
    /// The squid that holds the partner form.
    int getPartnerParent() const;
};

/// Holds the pid of a kernel process attached to its parent.
class ProcessForm : public FormSquid
{
public:
    int32_t pid = 0;

    BaseProcess* getProcess() const;
    /// The form's type number is the process type (10..61).
    void setProcessType(int processType);

    void onDestroy(int popFlags) override;
    void onContainerDestroy(int containerSid) override;
    void onWatchedEvent(int watchedSid, int dependFormSid) override;
    int writeStatePacket(uint8_t* buffer, int full) override;
    void dump() override;
    /// Broadcasts the process record (game server), then inserts the form silently.
    void attach(int intoSid, int popFlags) override;
};

/// Links an open gump (by its slot handle) to its parent squid.
class GumpForm : public FormSquid
{
public:
    int32_t handle = 0;

    void onDestroy(int popFlags) override;
    void onContainerDestroy(int containerSid) override;
    /// Never transmitted.
    int writeStatePacket(uint8_t* buffer, int full) override { return 0; }
    void dump() override;
};

/// A counted item of a content type held by its parent, kept in slot order per kind.
class ContentForm : public FormSquid
{
public:
    uint16_t contentType = 0;
    uint16_t contentFlags = CFF_WHOLE;
    uint8_t slot = 0;
    uint16_t aux = 0; ///< carried unchanged
    uint8_t value = 0;
    TenthsTimer timer; ///< the deadline field

    void onDestroy(int popFlags) override;
    void onContainerDestroy(int containerSid) override {}
    /// Sorted insertion: the first free slot of its kind.
    void putInto(int intoSid, int popFlags) override;
    int writeStatePacket(uint8_t* buffer, int full) override;
    float handleMessage(int kind, int count, float value) override;
    int isSaved() override;
    void checkWorldOnly() override {}
    void dump() override;

    int isAffordable() const;
    /// Same kind: equal content flags outside the ignored bits.
    bool sameKind(const ContentForm& other) const
    {
        return ((contentFlags ^ other.contentFlags) & ~CFF_GROUPING_IGNORED) == 0;
    }
};

/// The form classes of a sid (null when the entry holds another class).
DependForm* getDependForm(int sid);
ProcessForm* getProcessForm(int sid);
GumpForm* getGumpForm(int sid);
ContentForm* getContentForm(int sid);

/// Registers the factories of the built-in form types (and of the placeholder squid)
/// with the type table.
void registerFormFactories();

/// Depend links between two squids.
void addDepend(int watchedSid, int watcherSid);
void addProcessDepend(int watchedSid, BaseProcess* process);
void removeDepend(int watcherSid, int watchedSid, int popFlags);
int hasDepend(int watchedSid, int watcherSid);
int hasProcessDepend(int watchedSid, BaseProcess* process);
