/*
 * Turns a form description into a modal dialog and hands back what was typed as strings, one per
 * field. The constructor builds one input per field and keeps them in field order, which is how
 * the values are later matched to their fields. Both OK and the action button go through the
 * form's check, whose message either keeps the dialog open or, when empty, lets it close. Cancel
 * skips the check.
 */
#include "ui/FormDialog.h"

#include "ui/FileDialog.h"
#include "window/WindowTexts.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QVBoxLayout>

FormDialog::FormDialog(QWidget* parent, Form form)
    : QDialog(parent)
    , form_(std::move(form))
{
    setWindowTitle(QString::fromStdString(form_.title));
    auto* layout = new QVBoxLayout(this);
    auto* fields = new QFormLayout;
    layout->addLayout(fields);
    for (const FormField& field : form_.fields) {
        QWidget* input = nullptr;
        if (field.kind == FormField::Kind::Choice) {
            auto* choice = new QComboBox(this);
            for (const std::string& item : field.choices)
                choice->addItem(QString::fromStdString(item));
            // A value that matches no item changes nothing in this non-editable box, so the first
            // item stays selected.
            choice->setCurrentText(QString::fromStdString(field.value));
            input = choice;
        } else if (field.kind == FormField::Kind::File) {
            // A file's name is the system's bytes; the line shows it as the system names it.
            auto* line = new QLineEdit(QFile::decodeName(QByteArray::fromStdString(field.value)), this);
            auto* browse = new QPushButton(QString::fromUtf8(kBrowseLabel), this);
            // Enter in the form still means OK, wherever the focus was last.
            browse->setAutoDefault(false);
            const QString filters = FileDialog::NameFilters(field.filters);
            // ChooseFile is looked up at the click, not here, so one replaced after construction
            // still takes effect. The line's present text is passed as the starting folder, and an
            // empty answer (cancelled) leaves the line as it was.
            connect(browse, &QPushButton::clicked, this, [this, line, filters] {
                const QString chosen = ChooseFile ? ChooseFile(this, filters, line->text()) : QString();
                if (!chosen.isEmpty())
                    line->setText(chosen);
            });
            auto* row = new QHBoxLayout;
            row->addWidget(line, 1);
            row->addWidget(browse);
            fields->addRow(QString::fromStdString(field.label), row);
            // A screen reader names the line by its label, as the other fields'.
            if (auto* label = qobject_cast<QLabel*>(fields->labelForField(row)))
                label->setBuddy(line);
            // This branch skips the shared code below, so it must add its own entry: one left out
            // would shift every later field's index in Values().
            inputs_.push_back(line);
            browse_.push_back(browse);
            continue;
        } else {
            auto* line = new QLineEdit(QString::fromStdString(field.value), this);
            // Only a hint for on-screen keyboards: letters can still be typed, and reach the
            // form's check.
            if (field.kind == FormField::Kind::Number)
                line->setInputMethodHints(Qt::ImhDigitsOnly);
            input = line;
        }
        fields->addRow(QString::fromStdString(field.label), input);
        inputs_.push_back(input);
    }
    if (!form_.note.empty()) {
        note_ = new QLabel(QString::fromStdString(form_.note), this);
        note_->setWordWrap(true);
        layout->addWidget(note_);
    }
    message_ = new QLabel(this);
    message_->setWordWrap(true);
    layout->addWidget(message_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    if (!form_.action.empty()) {
        action_ = buttons->addButton(QString::fromStdString(form_.action), QDialogButtonBox::ActionRole);
        // A button with ActionRole does not emit accepted, so it needs a connection of its own.
        connect(action_, &QPushButton::clicked, this, [this] { Press(Form::Press::Action); });
    }
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { Press(Form::Press::Ok); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

Form::Values FormDialog::Values() const
{
    Form::Values values;
    for (std::size_t i = 0; i < inputs_.size(); ++i) {
        QWidget* input = inputs_[i];
        if (const auto* choice = qobject_cast<QComboBox*>(input))
            values.push_back(choice->currentText().toStdString());
        else if (form_.fields[i].kind == FormField::Kind::File)
            values.push_back(QFile::encodeName(static_cast<QLineEdit*>(input)->text()).toStdString());
        else
            values.push_back(static_cast<QLineEdit*>(input)->text().toStdString());
    }
    return values;
}

// A form without a check counts as passed. The message is set each time, so a passing press clears
// the previous complaint. An action whose actionCloses is false runs the check and leaves the
// dialog open even when it passes.
void FormDialog::Press(Form::Press press)
{
    const std::string message = form_.check ? form_.check(Values(), press) : std::string();
    message_->setText(QString::fromStdString(message));
    if (message.empty() && (press == Form::Press::Ok || form_.actionCloses))
        accept();
}

std::optional<Form::Values> FormDialog::Ask(QWidget* parent, const Form& form)
{
    FormDialog dialog(parent, form);
    // An action that closes the form also ends as Accepted, so its values are returned just as
    // OK's are.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Values();
}
