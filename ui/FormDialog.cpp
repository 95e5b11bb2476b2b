#include "ui/FormDialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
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
            choice->setCurrentText(QString::fromStdString(field.value));
            input = choice;
        } else {
            auto* line = new QLineEdit(QString::fromStdString(field.value), this);
            if (field.kind == FormField::Kind::Number)
                line->setInputMethodHints(Qt::ImhDigitsOnly);
            input = line;
        }
        fields->addRow(QString::fromStdString(field.label), input);
        inputs_.push_back(input);
    }
    message_ = new QLabel(this);
    message_->setWordWrap(true);
    layout->addWidget(message_);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    if (!form_.action.empty()) {
        action_ = buttons->addButton(QString::fromStdString(form_.action), QDialogButtonBox::ActionRole);
        connect(action_, &QPushButton::clicked, this, [this] { Press(Form::Press::Action); });
    }
    connect(buttons, &QDialogButtonBox::accepted, this, [this] { Press(Form::Press::Ok); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

Form::Values FormDialog::Values() const
{
    Form::Values values;
    for (QWidget* input : inputs_) {
        if (const auto* choice = qobject_cast<QComboBox*>(input))
            values.push_back(choice->currentText().toStdString());
        else
            values.push_back(static_cast<QLineEdit*>(input)->text().toStdString());
    }
    return values;
}

void FormDialog::Press(Form::Press press)
{
    const std::string message = form_.check ? form_.check(Values(), press) : std::string();
    message_->setText(QString::fromStdString(message));
    if (press == Form::Press::Ok && message.empty())
        accept();
}

std::optional<Form::Values> FormDialog::Ask(QWidget* parent, const Form& form)
{
    FormDialog dialog(parent, form);
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.Values();
}
