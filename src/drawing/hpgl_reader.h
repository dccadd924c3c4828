#pragma once
// A streaming reader of HP-GL as plotting programs write it: commands separated by ";" and/or
// newlines, any number per line, parameters separated by commas and/or spaces, coordinate lists,
// absolute (PA) and relative (PR) moves, pen up and down with or without coordinates, decimal
// numbers. Circles (CI), arcs (AA, AR) and edged rectangles (EA, ER) are drawn as pen runs; moves
// inside polygon mode (PM) are taken as drawn, so an edged or filled polygon comes in as its
// outline. Labels (LB, up to the label terminator set by DT), escape sequences and every other
// command are skipped and counted by mnemonic.
//
// Bytes go in by Feed, in chunks of any size; the reader keeps only its own small state. Moves
// come out through the sink as plotter coordinates (y upward, as on the plotter's paper).

#include <QByteArrayView>
#include <QMap>
#include <QString>

#include <cstdint>
#include <functional>

namespace tess {

// Largest magnitude of a plotter coordinate (32-bit plotter units).
inline constexpr double kMaxHpglCoordinate = 2147483647.0;

class HpglReader {
public:
    // `move`(x, y, penDown) is called for every pen move: a pen-up move starts a new run at its
    // point, a pen-down move draws to it. Errors name `source` and the text line (from 1).
    HpglReader(QString source, std::function<void(double, double, bool)> move);

    // Reads the next bytes. A malformed drawing command (an odd number of coordinates, a number
    // that is not one, a coordinate beyond kMaxHpglCoordinate, a stray character) throws
    // tess::Error.
    void Feed(QByteArrayView bytes);
    // Ends the input: a command still open is carried out.
    void Finish();

    // Non-drawing commands met so far, by mnemonic ("IN", "SP", ...).
    const QMap<QString, qint64>& Skipped() const { return skipped_; }
    qint64 DrawingCommands() const { return drawingCommands_; }
    qint64 Line() const { return line_; } // the text line being read, from 1

private:
    enum class State { Start, Letter, Params, SkipParams, SkipLetter, Label, DtChar, Escape, Quote };

    void Character(char c);
    void BeginCommand(char a, char b);
    void EndToken();
    void EndCommand();
    [[noreturn]] void Fail(const QString& what) const;
    void MoveTo(double x, double y);
    void Arc(double cx, double cy, double sweepDegrees, double chordDegrees);
    void EdgeRectangle(double x, double y);
    double Coordinate(double v) const;

    QString source_;
    std::function<void(double, double, bool)> move_;
    State state_ = State::Start;
    qint64 line_ = 1;
    char first_ = 0;      // first letter of a mnemonic being read
    char command_[3] = {};
    bool drawing_ = false; // the command being read takes coordinates
    char token_[48] = {};
    int tokenLength_ = 0;
    double params_[8] = {};
    int paramCount_ = 0;
    qint64 pairCount_ = 0; // coordinates of a move list taken so far (lists can be long)
    bool lastWasCR_ = false;
    char labelEnd_ = '\x03';
    int escape_ = 0; // characters of an escape sequence read

    // Plotter state.
    bool penDown_ = false;
    bool relative_ = false;
    double x_ = 0.0, y_ = 0.0;
    bool known_ = false; // a move has set the position

    QMap<QString, qint64> skipped_;
    qint64 drawingCommands_ = 0;
};

} // namespace tess
