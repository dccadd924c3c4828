#pragma once
// The undo history of one document: a QUndoStack of steps that each hold what one command changed
// in the design, with a bounded memory.
//
// A step is recorded after its command has run (the command is not run again by the push); undo
// and redo then move the design between the step's two states. The history keeps at most
// kMaxUndoSteps steps and, beyond the newest step, at most kMaxUndoBytes bytes of step data: the
// oldest steps are dropped first. The newest step is always kept, however large, so that the last
// command can always be undone.

#include <QString>

#include <cstddef>
#include <memory>
#include <vector>

class QUndoStack;

namespace tess {

inline constexpr int kMaxUndoSteps = 500;
inline constexpr std::size_t kMaxUndoBytes = std::size_t(256) << 20; // 256 MiB

// The parts of the design a step changes, so that the views know what to show again after an
// undo or a redo.
enum DesignPart : unsigned {
    kPartNetwork = 1u << 0,       // the crack paths
    kPartRegions = 1u << 1,       // the end table and the regions of the last rebuild
    kPartPlan = 1u << 2,          // the cell plan
    kPartReadyPicture = 1u << 3,  // SrcReadyBitmap and ReadyHasPicture
    kPartMosaicPicture = 1u << 4, // MosaicBitmap
    kPartWorkingLines = 1u << 5,  // the editor's working lines and tool
    kPartPainting = 1u << 6,      // the painting's stored lines (plotter import, element load)
};

// One recorded change. It is in its "after" state when pushed.
class UndoStep {
public:
    virtual ~UndoStep() = default;
    virtual void Undo() = 0;
    virtual void Redo() = 0;
    // Memory held by the step (its records and pictures), for the history's limit.
    virtual std::size_t Bytes() const = 0;
    // DesignPart flags of what Undo and Redo change.
    virtual unsigned Parts() const = 0;
};

class UndoHistory {
public:
    UndoHistory();
    ~UndoHistory();
    // Steps act on the document that recorded them: a copied document starts with an empty
    // history, and assigning one document to another empties the target's history.
    UndoHistory(const UndoHistory&);
    UndoHistory& operator=(const UndoHistory&);

    // Records a step that has already been applied, under `text` ("Trim All"); the steps that had
    // been undone are dropped, and so are the oldest ones beyond the limits.
    void Push(const QString& text, std::unique_ptr<UndoStep> step);

    bool CanUndo() const;
    bool CanRedo() const;
    void Undo();
    void Redo();
    QString UndoText() const; // text of the step Undo would undo; empty when there is none
    QString RedoText() const;

    // Forgets every step (a new or loaded project); the state now counts as clean.
    void Clear();
    // The current state is the one on disk (after a save or a load).
    void SetClean();
    bool IsClean() const;

    int Count() const;        // steps held
    int Index() const;        // steps done (the next Undo undoes step Index() - 1)
    std::size_t Bytes() const { return bytes_; }

    // DesignPart flags of everything undone or redone since the last call, and clears them.
    unsigned TakeChangedParts();

    // The stack itself, for its signals (indexChanged, canUndoChanged, undoTextChanged, ...).
    QUndoStack* Stack() const { return stack_.get(); }

private:
    class Command;
    void TrimToBytes();

    std::size_t bytes_ = 0;
    unsigned changed_ = 0;
    bool replaying_ = false; // rebuilding the stack: commands must not touch the design
    std::unique_ptr<QUndoStack> stack_;
};

} // namespace tess
