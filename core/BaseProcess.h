/// @file The base of every kernel process: its registration with a form squid in the
/// squid it works on, its end, and the operations the kernel and the forms call.
#pragma once

#include <cstdint>

class Squid;

/// A timed activity. A process lives from initProcess until its form squid is
/// destroyed; the kernel then deletes it. Other objects keep its pid, never a pointer.
///
/// Derived constructors set every field that writeData reads before they call
/// initProcess (the creation record may be written during it), and do not end their
/// own process after it returns; a kill belongs in start() or later.
class BaseProcess
{
public:
    BaseProcess() = default;
    BaseProcess(const BaseProcess&) = delete;
    BaseProcess& operator=(const BaseProcess&) = delete;
    virtual ~BaseProcess();

    // --- operations in slot order ------------------------------------------------------
    virtual void spare() {}
    /// Writes the process's creation record into buffer (capacity bytes); answers its
    /// length, 0 for none. moving is 1 when the form changes parent; arg is the squid
    /// record's argument.
    virtual int writeData(uint8_t* buffer, int capacity, int moving, int arg) { return 0; }
    /// The form squid is being destroyed; the kernel deletes the process right after.
    virtual void onKill(int popFlags) {}
    /// The squid holding the form is being destroyed.
    virtual void onParentDestroy(int sid) {}
    /// Once, at the end of registration.
    virtual void start() {}
    /// Once per frame from the kernel.
    virtual void tick() {}
    /// Kind 2: a squid the form watches is going (game server); kind 3: stop a display.
    virtual void notify(int kind, int a, int b) {}
    /// Key of a periodic process (0 for the others).
    virtual int getKey() const { return 0; }

    /// Registration: pid, form squid (created, or a server's form sid taken over), start.
    /// Answers the pid; 0 when the process was refused (it is then deleted later by
    /// the kernel, and has no form).
    int initProcess(int processType, int attachToSid, int formSid, int popFlags);
    /// Ends the process by destroying its form squid. A machine without the game
    /// server's authority ends a process with a server form only with pfCLIENT_POP.
    void kill(int popFlags);
    /// The attached squid (the entry of sid 0 when none).
    Squid& getParent() const;
    /// Takes the form out and puts it into its parent again (re-sending the record).
    void repopParent();
    /// The type number of the form squid.
    int getProcessType() const;
    int isValid() const;

    int getPid() const { return pid_; }
    /// True from the kill on, while the object still exists.
    bool isKilled() const { return killed_; }

    int32_t formSid = 0;     ///< the form squid; 0 before registration
    int32_t attachToSid = 0; ///< the squid worked on; 0 for none

private:
    friend class ProcessHold;
    friend void killProcess(int pid);
    friend int addProcess(BaseProcess* process);
    friend void initKernel();
    friend void discardProcess(BaseProcess* process);
    friend void forgetProcess(BaseProcess* process);

    int pid_ = 0;
    int processType_ = 0;
    int holds_ = 0;           ///< operations of this process running now
    bool killed_ = false;
    bool registering_ = false; ///< inside initProcess: deletion waits for the kernel
};

/// Keeps a process object alive while one of its operations runs: a kill inside the
/// call frees the pid at once and deletes the object when the hold ends.
class ProcessHold
{
public:
    explicit ProcessHold(BaseProcess* process);
    ~ProcessHold();
    ProcessHold(const ProcessHold&) = delete;
    ProcessHold& operator=(const ProcessHold&) = delete;

private:
    BaseProcess* process_;
};
