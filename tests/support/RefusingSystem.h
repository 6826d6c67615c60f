#pragma once
// Test helpers for refusals of the system that a test cannot meet with
// ordinary files: each runs its work in a child process whose system refuses
// what it names, and hands back what the work returned.
#include <QString>

#include <functional>
#include <optional>

namespace qolt::test {

// What the system refuses in inRefusingSystem().
enum class Refused {
    Writes,    // every write to a file
    Creations, // every creation of a file, named or not
    Opens,     // every open of a file by name
};

// Runs `work` in a child process of its own (a fork of this one, its one
// thread the caller's), where it may change what the process holds (close a
// standard file, lower a limit) without touching this one; returns what `work`
// returned, nothing when no child could be made.
std::optional<QString> inChildProcess(const std::function<QString()>& work);

// Runs `work` in a child process whose system refuses, with `errorNumber`,
// what `what` names (as a disk or a quota that has no room left would, or a
// system whose table of open files is full), and returns what `work`
// returned; nothing when the refusal cannot be set up here (the system's
// calls cannot be filtered).
std::optional<QString> inRefusingSystem(Refused what, int errorNumber, const std::function<QString()>& work);

// Runs `work` in a child process that may open no more files: the system
// refuses its next open for too many open files (EMFILE), as it refuses a
// program that reached its limit (in the sanitizer build, whose type check
// needs descriptors, every open by name is refused with EMFILE instead).
// Returns what `work` returned; nothing when the limit cannot be set here.
std::optional<QString> withNoFileToSpare(const std::function<QString()>& work);

} // namespace qolt::test
