#include "record_outcome.h"

#include <utility>

#include "records/error.h"
#include "records/readout_texts.h"
#include "records/record_file.h"

namespace smartcar {

RecordOutcome DecodeRecordFile(FieldDecoder& decoder, const std::string& path) {
    RecordOutcome out;
    out.file = path;
    // This is the one place a run's walk through its records catches: each record's error is
    // its result, as each handler's error is the window's report.
    try {
        FirstLine first = ReadFirstLineWithEnd(path);
        out.lineEnded = first.ended;
        out.line = std::move(first.text);
    } catch (const FileError& error) {
        out.failedStage = "ReadRecordLine";
        out.error = error.what();
        out.readCode = error.Code();
        return out;
    } catch (const Error& error) {
        out.failedStage = "ReadRecordLine";
        out.error = error.what();
        return out;
    }
    DecodeRecordLine(decoder, out);
    return out;
}

void DecodeRecordLine(FieldDecoder& decoder, RecordOutcome& out) {
    FieldRecord& r = decoder.Record;
    // The stage name says where a record went wrong, so that the user can find the field
    // in the line.
    std::string stage = "ReadRecordLine";
    try {
        decoder.LoadDecodeBuffer(out.line.value_or(std::string()));
        decoder.DecodeHeader();
        out.speedText = r.SpeedText;
        out.rowCountText = r.RowCountText;
        stage = "DecodeRowCount";
        out.rowsInRange = decoder.DecodeRowCount();
        if (!*out.rowsInRange)
            return;
        stage = "DecodeCentres";
        decoder.DecodeCentres();
        out.speed = r.Speed;
        out.centres = CentresReadout(r);
        decoder.DecodePbkTexts();
        out.pbk = PbkReadout(r);
        stage = "SumPbk";
        out.sum = decoder.SumPbk();
        stage = "DecodeWidths";
        decoder.DecodeWidths();
        out.widths = WidthsReadoutRows(r);
    } catch (const Error& error) {
        out.failedStage = stage;
        out.error = error.what();
    }
}

}  // namespace smartcar
