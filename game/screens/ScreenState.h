#pragma once
// What the loading and analysis screens leave for the gameplay scene: when loading began (for the
// response time reported at the first frame of a run) and the file path of the own song played.
#include <chrono>
#include <string>

class LoadingUI {
public:
    static inline std::chrono::system_clock::time_point LoadingBeginTime = std::chrono::system_clock::now();
};

class AnalyzeUI {
public:
    static inline std::string DataPath;
};
