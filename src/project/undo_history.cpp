#include "project/undo_history.h"

#include <QUndoStack>

namespace tess {

// The stack's entry for one step. The step is shared so that the history can move it into a
// rebuilt stack when it drops old steps (QUndoStack offers no way to remove its oldest entries
// other than its fixed step limit).
class UndoHistory::Command final : public QUndoCommand {
public:
    Command(UndoHistory& history, const QString& text, std::shared_ptr<UndoStep> step)
        : QUndoCommand(text), history_(history), step_(std::move(step)),
          bytes_(step_->Bytes() + std::size_t(text.size()) * sizeof(QChar) + sizeof(*this))
    {
        history_.bytes_ += bytes_;
    }
    ~Command() override { history_.bytes_ -= bytes_; }

    void undo() override
    {
        if (history_.replaying_)
            return;
        step_->Undo();
        history_.changed_ |= step_->Parts();
    }
    void redo() override
    {
        // The push's own call: the command has already done what the step records.
        if (firstRedo_ || history_.replaying_) {
            firstRedo_ = false;
            return;
        }
        step_->Redo();
        history_.changed_ |= step_->Parts();
    }

    const std::shared_ptr<UndoStep>& Step() const { return step_; }
    std::size_t Size() const { return bytes_; }

private:
    UndoHistory& history_;
    std::shared_ptr<UndoStep> step_;
    std::size_t bytes_;
    bool firstRedo_ = true;
};

UndoHistory::UndoHistory() : stack_(std::make_unique<QUndoStack>())
{
    stack_->setUndoLimit(kMaxUndoSteps); // only possible while the stack is empty
}

UndoHistory::~UndoHistory()
{
    stack_.reset(); // the commands still reach bytes_ while they are deleted
}

UndoHistory::UndoHistory(const UndoHistory&) : UndoHistory() {}

UndoHistory& UndoHistory::operator=(const UndoHistory& other)
{
    if (this != &other)
        Clear();
    return *this;
}

void UndoHistory::Push(const QString& text, std::unique_ptr<UndoStep> step)
{
    if (!step)
        return;
    stack_->push(new Command(*this, text, std::shared_ptr<UndoStep>(std::move(step))));
    TrimToBytes();
}

bool UndoHistory::CanUndo() const { return stack_->canUndo(); }
bool UndoHistory::CanRedo() const { return stack_->canRedo(); }
void UndoHistory::Undo() { stack_->undo(); }
void UndoHistory::Redo() { stack_->redo(); }
QString UndoHistory::UndoText() const { return stack_->undoText(); }
QString UndoHistory::RedoText() const { return stack_->redoText(); }

void UndoHistory::Clear()
{
    stack_->clear();
    changed_ = 0;
}

void UndoHistory::SetClean() { stack_->setClean(); }
bool UndoHistory::IsClean() const { return stack_->isClean(); }
int UndoHistory::Count() const { return stack_->count(); }
int UndoHistory::Index() const { return stack_->index(); }

unsigned UndoHistory::TakeChangedParts()
{
    const unsigned parts = changed_;
    changed_ = 0;
    return parts;
}

// Runs right after a push, when every step is done. Drops the oldest steps until the rest fit in
// kMaxUndoBytes (keeping the newest), by rebuilding the stack from the steps kept; the clean state
// stays where it was, or is forgotten when it belonged to a dropped step.
void UndoHistory::TrimToBytes()
{
    const int count = stack_->count();
    if (bytes_ <= kMaxUndoBytes || count <= 1)
        return;
    std::size_t total = bytes_;
    int drop = 0;
    while (drop < count - 1 && total > kMaxUndoBytes) {
        total -= static_cast<const Command*>(stack_->command(drop))->Size();
        ++drop;
    }
    struct Kept {
        QString text;
        std::shared_ptr<UndoStep> step;
    };
    std::vector<Kept> kept;
    kept.reserve(std::size_t(count - drop));
    for (int i = drop; i < count; ++i) {
        const auto* c = static_cast<const Command*>(stack_->command(i));
        kept.push_back({c->text(), c->Step()});
    }
    const int clean = stack_->cleanIndex() < 0 ? -1 : stack_->cleanIndex() - drop;

    replaying_ = true;
    stack_->clear();
    for (int k = 0; k < int(kept.size()); ++k) {
        if (k == clean)
            stack_->setClean();
        stack_->push(new Command(*this, kept[std::size_t(k)].text, kept[std::size_t(k)].step));
    }
    if (clean == int(kept.size()))
        stack_->setClean();
    else if (clean < 0)
        stack_->resetClean();
    replaying_ = false;
}

} // namespace tess
