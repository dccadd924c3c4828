/*
 * Turns a byte stream of HP-GL into pen moves with a state machine that reads one character at a
 * time. Character drives state_, BeginCommand sets the mode for each two-letter mnemonic, EndToken
 * parses each number, and EndCommand carries out the command once its parameters end. Move lists
 * emit each coordinate pair as soon as it is complete, while circles, arcs and edged rectangles
 * are expanded into moves through Arc and EdgeRectangle. Pen state, position and the partial token
 * all live in members, so chunks may split anywhere, and Finish must follow the last Feed so that
 * a trailing command is carried out.
 */
#include "drawing/hpgl_reader.h"

#include "base/error.h"

#include <charconv>
#include <cmath>
#include <numbers>

namespace tess {

namespace {

bool IsLetter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
char Upper(char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; }
bool IsNumberChar(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.'; }
bool IsSeparator(char c) { return c == ' ' || c == ',' || c == '\t'; }

// Only the first two characters are compared, so command_ must already be upper-cased when it is
// tested.
bool Is(const char* command, const char* name) { return command[0] == name[0] && command[1] == name[1]; }

// Commands that move the pen or draw; every other command is skipped.
bool IsDrawingCommand(const char* c)
{
    for (const char* name : {"PU", "PD", "PA", "PR", "CI", "AA", "AR", "EA", "ER"})
        if (Is(c, name))
            return true;
    return false;
}

// Default chord angle of circles and arcs, degrees.
constexpr double kDefaultChord = 5.0;
// The smallest chord angle taken, so that a circle never needs more than 7200 points.
constexpr double kMinChord = 0.05;

// Renders an offending byte for an error message: printable ASCII in quotes, anything else as two
// hex digits, so a tab becomes "byte 0x09".
QString Printable(char c)
{
    const auto u = static_cast<unsigned char>(c);
    if (u >= 0x20 && u < 0x7F)
        return QStringLiteral("\"%1\"").arg(QLatin1Char(c));
    return QStringLiteral("byte 0x%1").arg(u, 2, 16, QLatin1Char('0'));
}

} // namespace

HpglReader::HpglReader(QString source, std::function<void(double, double, bool)> move)
    : source_(std::move(source)), move_(std::move(move))
{
}

void HpglReader::Fail(const QString& what) const
{
    // Messages read "source, line N: what", where N is the line in progress when the byte was met;
    // being [[noreturn]], callers need nothing after the call.
    throw Error(QStringLiteral("%1, line %2: %3").arg(source_, QString::number(line_), what));
}

void HpglReader::Feed(QByteArrayView bytes)
{
    // Each byte is handled by itself, so a chunk boundary may fall inside a mnemonic, a number or
    // an escape sequence.
    for (char c : bytes)
        Character(c);
}

void HpglReader::Finish()
{
    // Params and the skip states hold a command whose terminator never came, so EndCommand still
    // carries it out; Start, Label, Quote and Escape are dropped without error.
    switch (state_) {
    case State::Letter:
        // Fail throws, so control never falls through into the cases below.
        Fail(QStringLiteral("the file ends inside a command"));
    case State::Params:
    case State::SkipParams:
    case State::SkipLetter:
    case State::DtChar:
        EndCommand();
        break;
    default:
        break;
    }
    state_ = State::Start;
}

void HpglReader::Character(char c)
{
    // A line end is counted once for CR LF.
    const bool newline = c == '\n' || c == '\r';
    // A CR counts a line, and an LF counts one only when the byte before was not a CR, so "\r\n"
    // counts once while "\n\n" counts twice.
    if (newline && !(c == '\n' && lastWasCR_))
        ++line_;
    lastWasCR_ = c == '\r';

    switch (state_) {
    case State::Start:
        if (newline || c == ';' || IsSeparator(c))
            return;
        if (IsLetter(c)) {
            first_ = c;
            state_ = State::Letter;
            return;
        }
        // ESC opens a device-control or printer sequence, read in State::Escape with escape_
        // tracking its progress.
        if (c == '\x1b') {
            state_ = State::Escape;
            escape_ = 0;
            return;
        }
        if (c == '\x03' || c == '\0' || c == '\x1a')
            return; // label ends, padding and end-of-file marks between commands
        Fail(QStringLiteral("%1 where a command should start").arg(Printable(c)));
    case State::Letter:
        // A mnemonic is exactly two letters, so "P1" fails here.
        if (!IsLetter(c))
            Fail(QStringLiteral("\"%1\" followed by %2 is not a command").arg(QString(QLatin1Char(first_)), Printable(c)));
        BeginCommand(first_, c);
        return;
    case State::Params:
        if (IsNumberChar(c)) {
            // A number longer than token_ is an error rather than being cut short.
            if (tokenLength_ == int(sizeof token_))
                Fail(QStringLiteral("a number of more than %1 characters in %2").arg(sizeof token_).arg(QLatin1String(command_)));
            token_[tokenLength_++] = c;
            return;
        }
        if (IsSeparator(c)) {
            EndToken();
            return;
        }
        if (c == ';' || newline) {
            EndCommand();
            return;
        }
        // A letter straight after a coordinate ends the command and starts the next one, so
        // "PD10,20PU" reads as two commands.
        if (IsLetter(c)) {
            EndCommand();
            first_ = c;
            state_ = State::Letter;
            return;
        }
        Fail(QStringLiteral("%1 in the coordinates of %2").arg(Printable(c), QLatin1String(command_)));
    // Parameters of a skipped command are not parsed; only a terminator, a quote or a possible
    // next mnemonic matters.
    case State::SkipParams:
        if (c == ';' || newline) {
            EndCommand();
        } else if (c == '"') {
            state_ = State::Quote;
        } else if (IsLetter(c)) {
            first_ = c;
            state_ = State::SkipLetter;
        }
        return;
    case State::SkipLetter:
        // Two letters start the next command; a single one belongs to the parameters.
        if (IsLetter(c)) {
            EndCommand();
            BeginCommand(first_, c);
        } else if (c == ';' || newline) {
            EndCommand();
        } else {
            state_ = State::SkipParams;
        }
        return;
    // Quoted text is passed over whole, so a ";" or letters inside it neither end the command nor
    // start a new one.
    case State::Quote:
        if (c == '"')
            state_ = State::SkipParams;
        return;
    case State::Label:
        // Label text is dropped up to labelEnd_; the terminator itself is consumed, and nothing
        // else ends a label, line ends included.
        if (c == labelEnd_)
            state_ = State::Start;
        return;
    case State::DtChar:
        // The byte after DT becomes the label terminator; a DT ended at once by ";" or a line end
        // restores the default '\x03', and any other byte leaves the rest of DT to be skipped.
        labelEnd_ = (c == ';' || newline) ? '\x03' : c;
        state_ = (c == ';' || newline) ? State::Start : State::SkipParams;
        if (state_ == State::Start)
            command_[0] = 0;
        return;
    case State::Escape:
        // Device control: ESC "." and one character, with parameters up to a colon for some;
        // printer (PCL) sequences end with an upper-case letter.
        if (escape_ == 0) {
            // escape_ 1 marks ESC "." and escape_ 3 any other sequence; a first byte in '@'..'Z'
            // is a complete sequence by itself.
            escape_ = c == '.' ? 1 : 3;
            if (c >= '@' && c <= 'Z')
                state_ = State::Start;
        } else if (escape_ == 1) {
            // After ESC ".", the letters @ H I M N T take parameters read up to a colon (escape_
            // 2); any other byte ends the sequence.
            escape_ = 2;
            if (!QByteArrayView("@HIMNT").contains(c))
                state_ = State::Start;
        } else if (escape_ == 2) {
            if (c == ':')
                state_ = State::Start;
        } else if (c >= '@' && c <= 'Z') {
            state_ = State::Start;
        }
        return;
    }
}

void HpglReader::BeginCommand(char a, char b)
{
    // Upper-casing both letters lets "pd" and "PD" match the same names in every later Is test.
    command_[0] = Upper(a);
    command_[1] = Upper(b);
    command_[2] = 0;
    tokenLength_ = 0;
    paramCount_ = 0;
    pairCount_ = 0;
    drawing_ = IsDrawingCommand(command_);
    if (drawing_) {
        ++drawingCommands_;
        // PU, PD, PA and PR take effect as soon as the mnemonic is read, so a bare "PD;" only
        // lowers the pen and "PU10,10" moves with the pen already up.
        if (Is(command_, "PU"))
            penDown_ = false;
        else if (Is(command_, "PD"))
            penDown_ = true;
        else if (Is(command_, "PA"))
            relative_ = false;
        else if (Is(command_, "PR"))
            relative_ = true;
        state_ = State::Params;
        return;
    }
    // Skipped commands are tallied by their upper-case mnemonic for Skipped().
    ++skipped_[QString::fromLatin1(command_, 2)];
    // IN and DF put the pen up and return to absolute moves; only IN also restores the label
    // terminator.
    if (Is(command_, "IN") || Is(command_, "DF")) {
        penDown_ = false;
        relative_ = false;
        if (Is(command_, "IN"))
            labelEnd_ = '\x03';
    }
    if (Is(command_, "LB")) {
        state_ = State::Label;
        // State::Label returns straight to Start at its terminator without calling EndCommand, so
        // the command is cleared here.
        command_[0] = 0;
        return;
    }
    if (Is(command_, "DT")) {
        state_ = State::DtChar;
        return;
    }
    state_ = State::SkipParams;
}

void HpglReader::EndToken()
{
    if (tokenLength_ == 0)
        return;
    double v = 0.0;
    const char* begin = token_;
    if (*begin == '+')
        ++begin; // from_chars takes no plus sign
    const auto [end, ec] = std::from_chars(begin, token_ + tokenLength_, v, std::chars_format::fixed);
    // Rejected: a parse failure or overflow, trailing characters as in "1.2.3" or "5-", a lone
    // "+", a sign after the plus as in "+-5", and a non-finite value.
    if (ec != std::errc() || end != token_ + tokenLength_ || begin == token_ + tokenLength_ ||
        (*begin == '-' && begin != token_ && token_[0] == '+') || !std::isfinite(v))
        Fail(QStringLiteral("\"%1\" in %2 is not a number")
                 .arg(QString::fromLatin1(token_, tokenLength_), QLatin1String(command_)));
    tokenLength_ = 0;

    const bool moveList = Is(command_, "PU") || Is(command_, "PD") || Is(command_, "PA") || Is(command_, "PR");
    // Move lists turn each pair into a move at once, so a list of any length needs only params_[0]
    // and params_[1]; a leftover single number stays in paramCount_ for EndCommand to reject.
    if (moveList) {
        params_[paramCount_++] = v;
        if (paramCount_ == 2) {
            MoveTo(params_[0], params_[1]);
            paramCount_ = 0;
            ++pairCount_;
        }
        return;
    }
    // Other drawing commands keep up to eight numbers for EndCommand, and a ninth is an error.
    if (paramCount_ == int(std::size(params_)))
        Fail(QStringLiteral("%1 takes at most %2 numbers").arg(QLatin1String(command_)).arg(std::size(params_)));
    params_[paramCount_++] = v;
}

double HpglReader::Coordinate(double v) const
{
    // Accepts -2147483648 through 2147483647, the signed 32-bit range; the negated test also
    // rejects NaN, since every comparison with NaN is false.
    if (!(std::fabs(v) <= kMaxHpglCoordinate + 1.0) || v > kMaxHpglCoordinate)
        Fail(QStringLiteral("the coordinate %1 of %2 lies beyond the plotter's range")
                 .arg(QString::number(v, 'g', 12), QLatin1String(command_)));
    return v;
}

void HpglReader::MoveTo(double x, double y)
{
    // A relative move is added to the last position before the range check, so the sum is what
    // must stay in range.
    if (relative_) {
        x += x_;
        y += y_;
    }
    x_ = Coordinate(x);
    y_ = Coordinate(y);
    known_ = true;
    move_(x_, y_, penDown_);
}

void HpglReader::EndCommand()
{
    if (state_ == State::Params)
        EndToken();
    const State was = state_;
    state_ = State::Start;
    // Only a drawing command whose parameters were being read has anything to carry out; skipped
    // commands and DT end here.
    if (was != State::Params || !drawing_) {
        command_[0] = 0;
        return;
    }
    const int n = paramCount_;
    if (Is(command_, "PU") || Is(command_, "PD") || Is(command_, "PA") || Is(command_, "PR")) {
        if (n != 0)
            Fail(QStringLiteral("%1 has an odd number of coordinates").arg(QLatin1String(command_)));
    } else if (Is(command_, "CI")) {
        if (n < 1)
            Fail(QStringLiteral("CI needs a radius"));
        const double cx = x_, cy = y_;
        const double r = params_[0];
        const double chord = n >= 2 ? std::fabs(params_[1]) : kDefaultChord;
        // The circle's bounding box is range-checked first, so an oversize circle fails before any
        // move is emitted.
        Coordinate(cx + std::fabs(r));
        Coordinate(cx - std::fabs(r));
        Coordinate(cy + std::fabs(r));
        Coordinate(cy - std::fabs(r));
        // The circle is drawn whatever the pen, from angle 0; the pen then returns to the centre.
        const bool pen = penDown_;
        move_(cx + r, cy, false);
        x_ = cx + r;
        y_ = cy;
        penDown_ = true;
        Arc(cx, cy, 360.0, chord);
        penDown_ = pen;
        x_ = cx;
        y_ = cy;
        move_(cx, cy, false);
    } else if (Is(command_, "AA") || Is(command_, "AR")) {
        if (n < 3)
            Fail(QStringLiteral("%1 needs a centre and an angle").arg(QLatin1String(command_)));
        // The arc starts at the current pen position, whose distance to the centre becomes its
        // radius; params_[2] is the sweep in degrees, counterclockwise when positive with y
        // upward.
        double cx = params_[0], cy = params_[1];
        if (Is(command_, "AR")) {
            cx += x_;
            cy += y_;
        }
        Arc(Coordinate(cx), Coordinate(cy), params_[2], n >= 4 ? std::fabs(params_[3]) : kDefaultChord);
    } else if (Is(command_, "EA") || Is(command_, "ER")) {
        if (n < 2)
            Fail(QStringLiteral("%1 needs a corner").arg(QLatin1String(command_)));
        double x = params_[0], y = params_[1];
        if (Is(command_, "ER")) {
            x += x_;
            y += y_;
        }
        EdgeRectangle(Coordinate(x), Coordinate(y));
    }
    command_[0] = 0;
}

void HpglReader::Arc(double cx, double cy, double sweepDegrees, double chordDegrees)
{
    // Radius and start angle come from x_ and y_, so callers must first place the position on the
    // circle.
    const double radius = std::hypot(x_ - cx, y_ - cy);
    const double start = std::atan2(y_ - cy, x_ - cx);
    const double chord = std::max(chordDegrees, kMinChord);
    const double sweep = std::clamp(sweepDegrees, -360.0, 360.0);
    // Chords round up, with 1e-9 absorbing rounding error: a 90 degree sweep at chord 5 gives
    // exactly 18 steps, and 360 at the 0.05 floor gives 7200.
    const int steps = std::max(1, int(std::ceil(std::fabs(sweep) / chord - 1e-9)));
    const double endX = x_, endY = y_;
    for (int k = 1; k <= steps; ++k) {
        // Each angle is interpolated over the whole sweep rather than accumulated, so error does
        // not build up along the arc.
        const double a = start + sweep * std::numbers::pi / 180.0 * double(k) / double(steps);
        double x = cx + radius * std::cos(a);
        double y = cy + radius * std::sin(a);
        if (k == steps && std::fabs(sweep) == 360.0) {
            x = endX; // a full turn closes exactly
            y = endY;
        }
        x_ = Coordinate(x);
        y_ = Coordinate(y);
        move_(x_, y_, penDown_);
    }
    known_ = true;
}

// The first pen-up move starts a new run at the corner and the last one ends the outline, so later
// moves begin their own run; x_ and y_ are left unchanged.
void HpglReader::EdgeRectangle(double x, double y)
{
    // Drawn whatever the pen; the pen returns to the corner it started from.
    const double x0 = x_, y0 = y_;
    move_(x0, y0, false);
    move_(x, y0, true);
    move_(x, y, true);
    move_(x0, y, true);
    move_(x0, y0, true);
    move_(x0, y0, false);
}

} // namespace tess
