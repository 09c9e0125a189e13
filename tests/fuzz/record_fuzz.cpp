// The record path on fuzzed bytes: the file read, every decode stage the playback runs,
// and the readout texts. Conversion errors are the expected outcome of most inputs.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <unistd.h>

#include "records/error.h"
#include "records/field_record.h"
#include "records/readout_texts.h"
#include "records/record_file.h"

namespace {

const std::string& ScratchPath() {
    static const std::string path = "/tmp/smartcar-record-fuzz-" + std::to_string(::getpid()) + ".txt";
    return path;
}

smartcar::FieldDecoder& Decoder() {
    static smartcar::FieldDecoder decoder;  // one record reused, as in the program
    return decoder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    FILE* file = std::fopen(ScratchPath().c_str(), "wb");
    if (file == nullptr) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    smartcar::FieldDecoder& d = Decoder();
    try {
        const std::string line = smartcar::ReadFirstLine(ScratchPath());
        d.LoadDecodeBuffer(line);
        d.DecodeHeader();
        if (d.DecodeRowCount()) {
            d.DecodeCentres();
            std::string shown = smartcar::CentresReadout(d.Record);
            d.DecodePbkTexts();
            shown += smartcar::PbkReadout(d.Record);
            d.SumPbk();
            d.DecodeWidths();
            shown += smartcar::WidthsReadoutRows(d.Record);
        }
    } catch (const smartcar::Error&) {
    }
    return 0;
}
