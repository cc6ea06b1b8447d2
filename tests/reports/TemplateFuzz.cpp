// libFuzzer target: any bytes as a template, loaded and prepared over a small
// data set. Build with clang in a tree instrumented for fuzzing:
//   cmake -S . -B build-fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_C_COMPILER=clang \
//         -DCMAKE_CXX_FLAGS=-fsanitize=fuzzer-no-link,address -DVORLAN_REPORTS_FUZZ=ON
//   cmake --build build-fuzz --target fuzz_report_template
//   build-fuzz/tests/reports/fuzz_report_template -max_total_time=60 tests/fixtures/reports

#include "reports/engine/Report.h"

#include <QGuiApplication>

#include <cstdint>

using namespace vorlan::reports;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    Report report;
    if (!report.loadFromData(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)), "FUZZ"))
        return 0;
    report.setDataSource("Report",
                         std::make_shared<MemoryDataSource>(QStringList{"N", "TEXT"},
                                                            QList<QVariantList>{{1, "один"}, {2, "два"}}));
    report.prepare();
    return 0;
}
