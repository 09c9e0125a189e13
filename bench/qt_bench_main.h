#pragma once

#include <benchmark/benchmark.h>
#include <QApplication>

// Benchmarks that paint need an application object; they draw offscreen.
#define SMARTCAR_QT_BENCHMARK_MAIN()                        \
    int main(int argc, char** argv) {                       \
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) \
            qputenv("QT_QPA_PLATFORM", "offscreen");        \
        QApplication application(argc, argv);               \
        ::benchmark::Initialize(&argc, argv);               \
        ::benchmark::RunSpecifiedBenchmarks();              \
        ::benchmark::Shutdown();                            \
        return 0;                                           \
    }
