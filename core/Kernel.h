/// @file The process kernel: the table of every timed activity by pid, ticked once per frame.
#pragma once

#include <string>

class BaseProcess;

/// Entries of the process table; pids 1..MAX_PROCESSES-1 are handed out.
inline constexpr int MAX_PROCESSES = 4000;

/// Start-up and tests: every entry empty (processes still registered are deleted).
void initKernel();

/// Registers a process (BaseProcess::initProcess only): the lowest free pid, or the
/// pid it already has. A full table refuses it with 0 and writes "procSumm.txt".
int addProcess(BaseProcess* process);
/// Frees the pid and deletes the process. A process killed while one of its own
/// operations runs is deleted when that operation returns.
void killProcess(int pid);
/// Deletes a process that initProcess refused, once its constructor is over.
void discardProcess(BaseProcess* process);
/// Clears the entry of a process that is deleted without killProcess.
void forgetProcess(BaseProcess* process);
/// Ticks every live process once, in ascending pid order, reading each entry afresh.
void runProcesses();
/// Deletes every live process without touching its form squid (leaving a mode).
void killAllProcesses();
/// The process of a pid, or null (also for a pid outside the table).
BaseProcess* getProcess(int pid);
/// Iterates the live processes of one type: the next pid at or above iterator (which
/// then stands one above it), or -1 when there is none. Callers start at 1.
int findNextProcessOfType(int processType, int& iterator);
/// Entries in use.
int countProcesses();
/// Writes "procSumm.txt" in the current directory; answers 1 when written.
int dumpProcessSummary();
/// The lines dumpProcessSummary writes.
std::string processSummaryText();
