#pragma once

namespace smartcar {

// A chart axis with the rules the playback relies on: a single setting that would put the
// minimum above the maximum is refused with an error and changes nothing; switching
// automatic on or off changes neither value; while automatic, each drawing takes the
// range of the chart's points, and that range stays when automatic is switched off.
class Axis {
  public:
    Axis(double minimum, double maximum, bool automatic)
        : minimum_(minimum), maximum_(maximum), automatic_(automatic) {
        RememberProgramRange();
    }

    double Minimum() const { return minimum_; }
    double Maximum() const { return maximum_; }
    bool Automatic() const { return automatic_; }

    // Throw Error("Axis Minimum Value must be <= Maximum") / ("... Maximum ... >= Minimum").
    void SetMinimum(double value);
    void SetMaximum(double value);
    void SetAutomatic(bool automatic);

    // Drawing: an automatic axis takes the range of the points (0 .. 0 with none).
    void ApplyAutomaticRange(bool anyPoints, double low, double high);

    // The user's zoom and scroll: a whole new range at once, never refused, automatic off.
    void SetUserRange(double minimum, double maximum);
    // Back to the range (or automatic state) the program last set.
    void RestoreProgramRange();

  private:
    void RememberProgramRange();

    double minimum_;
    double maximum_;
    bool automatic_;
    double programMinimum_ = 0;
    double programMaximum_ = 0;
    bool programAutomatic_ = false;
};

}  // namespace smartcar
