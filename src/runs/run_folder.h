#pragma once

#include <string>

namespace smartcar {

// Which folder holds the run a user named: the folder itself when it holds data/ or
// image/; else its d/ when that does (a drive root, as the car's card or smartcar-sample
// lays it out). Anything else is said plainly, so that a wrong folder never looks like an
// empty run.
struct RunLocation {
    enum class State {
        Run,         // path is the run
        RunInside,   // path is the run found in the folder's d/
        NotAFolder,  // missing, or a file
        Unreadable,  // the folder or its data/ or image/ cannot be read; reason says why
        NotARun,     // a readable folder without data/ or image/, nor a run in d/
    };
    State state = State::NotARun;
    std::string path;
    std::string reason;  // the system's description, for Unreadable
};

RunLocation LocateRun(const std::string& folder);

// The same as one English sentence for the command line: "" for a run, else why not.
std::string RunLocationProblem(const RunLocation& location, const std::string& folder);

}  // namespace smartcar
