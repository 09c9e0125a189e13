// The record path on fuzzed bytes: the file read, every decode stage the playback runs,
// and the readout texts. Conversion errors are the expected outcome of most inputs.
#include <unistd.h>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "records/error.h"
#include "records/field_record.h"
#include "records/readout_texts.h"
#include "records/record_file.h"
#include "scratch_file.h"

namespace {

smartcar::FieldDecoder& Decoder() {
    static smartcar::FieldDecoder decoder;  // one record reused, as in the program
    return decoder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string& path = WriteScratchFile(".txt", data, size);

    smartcar::FieldDecoder& d = Decoder();
    try {
        const std::string line = smartcar::ReadFirstLine(path);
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
