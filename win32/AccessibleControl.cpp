/*
 * Answers WM_GETOBJECT for a painted control with a COM object that mixes the control's own facts
 * with the system's standard object. Answer builds that object and passes it to LresultFromObject;
 * a reader's later calls arrive at Accessible. There FactsOf resolves a child id to the control or
 * one of its parts, and Give turns one text of those facts into a BSTR. Parent, selection,
 * navigation and the control's own location are passed on to the standard object.
 */
#include "win32/AccessibleControl.h"

#include "playback/windows/ComOnThisThread.h"

#include <oleacc.h>

#include <optional>

namespace {

BSTR Text(const std::wstring& text)
{
    // Null stands for empty text, which Give reports as S_FALSE. Otherwise the string is newly
    // allocated and belongs to whoever receives it.
    return text.empty() ? nullptr : SysAllocStringLen(text.data(), static_cast<UINT>(text.size()));
}

bool IsSelf(const VARIANT& child)
{
    return child.vt == VT_I4 && child.lVal == CHILDID_SELF;
}

void GiveId(long id, VARIANT* out)
{
    out->vt = VT_I4;
    out->lVal = id;
}

// The facts of the control itself and of its parts; everything else is the standard object's.
class Accessible final : public IAccessible {
public:
    // Takes over the caller's reference to `standard`: no AddRef is made here, and the destructor
    // releases it.
    Accessible(HWND window, IAccessible* standard, std::function<AccessibleFacts()> facts, AccessibleParts parts)
        : window_(window)
        , standard_(standard)
        , facts_(std::move(facts))
        , parts_(std::move(parts))
    {
    }
    ~Accessible() { standard_->Release(); }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override
    {
        // IAccessible derives from IDispatch and IUnknown, so one pointer serves all three ids.
        if (id == __uuidof(IUnknown) || id == __uuidof(IDispatch) || id == __uuidof(IAccessible)) {
            *object = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&references_)); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // Kept in a local, because the member is gone once the object has deleted itself.
        const LONG left = InterlockedDecrement(&references_);
        if (left == 0)
            delete this;
        return static_cast<ULONG>(left);
    }

    // No type information and no late binding: callers have to use the IAccessible methods
    // directly.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override { *count = 0; return S_OK; }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*) override { return E_NOTIMPL; }

    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** parent) override { return standard_->get_accParent(parent); }
    HRESULT STDMETHODCALLTYPE get_accChildCount(long* count) override
    {
        *count = parts_.count && Alive() ? parts_.count() : 0;
        return S_OK;
    }
    // Parts are simple elements: the caller asks this object about them by id.
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT, IDispatch** child) override { *child = nullptr; return S_FALSE; }
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override { return Give(child, &AccessibleFacts::name, name); }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT child, BSTR* value) override { return Give(child, &AccessibleFacts::value, value); }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT child, BSTR* text) override
    {
        return Give(child, &AccessibleFacts::description, text);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT child, VARIANT* role) override
    {
        const std::optional<AccessibleFacts> facts = FactsOf(child);
        if (!facts)
            return E_INVALIDARG;
        GiveId(facts->role, role);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT child, VARIANT* state) override
    {
        const std::optional<AccessibleFacts> facts = FactsOf(child);
        if (!facts)
            return E_INVALIDARG;
        // For the control itself the window's standard state is joined with the control's flags:
        // focusable (0x100000) and pressed (0x8) give 0x100008. A part has only its own flags.
        long standardState = 0;
        if (IsSelf(child)) {
            VARIANT standard;
            // If the standard object leaves this untouched it stays VT_EMPTY, and its state counts
            // as 0.
            VariantInit(&standard);
            standard_->get_accState(child, &standard);
            standardState = standard.vt == VT_I4 ? standard.lVal : 0;
        }
        GiveId(standardState | facts->state, state);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT, BSTR* help) override { *help = nullptr; return S_FALSE; }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT, long* topic) override
    {
        *file = nullptr;
        *topic = 0;
        return S_FALSE;
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT, BSTR* keys) override { *keys = nullptr; return S_FALSE; }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* focus) override
    {
        // The part with the cursor is told only while this very window has the keyboard focus;
        // otherwise the standard object answers.
        if (parts_.focused && Alive() && GetFocus() == window_) {
            GiveId(parts_.focused(), focus);
            return S_OK;
        }
        return standard_->get_accFocus(focus);
    }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* selection) override { return standard_->get_accSelection(selection); }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT child, BSTR* action) override
    {
        return Give(child, &AccessibleFacts::defaultAction, action);
    }
    HRESULT STDMETHODCALLTYPE accSelect(long flags, VARIANT child) override { return standard_->accSelect(flags, child); }
    HRESULT STDMETHODCALLTYPE accLocation(long* left, long* top, long* width, long* height, VARIANT child) override
    {
        if (IsSelf(child))
            return standard_->accLocation(left, top, width, height, child);
        // Asked before the id is checked, as counting the parts would call into a control that is
        // gone.
        if (!Alive())
            return RPC_E_DISCONNECTED;
        if (!IsPart(child) || !parts_.bounds)
            return E_INVALIDARG;
        // MSAA wants screen coordinates and a size. With the client area's origin at screen x 200,
        // a part from 10 to 30 gets left 210 and width 20.
        const RECT bounds = parts_.bounds(child.lVal);
        POINT topLeft{bounds.left, bounds.top};
        ClientToScreen(window_, &topLeft);
        *left = topLeft.x;
        *top = topLeft.y;
        *width = bounds.right - bounds.left;
        *height = bounds.bottom - bounds.top;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accNavigate(long direction, VARIANT start, VARIANT* end) override
    {
        return standard_->accNavigate(direction, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(long x, long y, VARIANT* child) override
    {
        // The standard object decides first whether the point is on the control itself; only then
        // is the part under it looked up. Points elsewhere keep the standard answer.
        const HRESULT standard = standard_->accHitTest(x, y, child);
        if (standard != S_OK || !parts_.hit || !IsSelf(*child) || !Alive())
            return standard;
        POINT point{x, y};
        ScreenToClient(window_, &point);
        GiveId(parts_.hit(point), child);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT child) override
    {
        const std::optional<AccessibleFacts> facts = FactsOf(child);
        // Missing facts can mean a destroyed window or an unknown id, so the window is asked about
        // again to tell the two apart.
        if (!facts)
            return Alive() ? E_INVALIDARG : RPC_E_DISCONNECTED;
        if (facts->defaultAction.empty() || !parts_.doDefault)
            return DISP_E_MEMBERNOTFOUND;
        // FactsOf has accepted the id, so it is CHILDID_SELF or lies within 1 to count().
        parts_.doDefault(child.lVal);
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT, BSTR) override { return E_NOTIMPL; }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT, BSTR) override { return E_NOTIMPL; }

private:
    // A reader may hold this object after the control is gone; its facts and parts ask the
    // control, so once its window is destroyed they are asked no more.
    bool Alive() const { return IsWindow(window_) != FALSE; }

    bool IsPart(const VARIANT& child) const
    {
        // Ids start at 1 because CHILDID_SELF is 0. With three parts, 1 and 3 pass while 0 and 4
        // do not. The count is asked afresh, so an id that was good earlier may be refused now.
        return child.vt == VT_I4 && parts_.count && child.lVal >= 1 && child.lVal <= parts_.count();
    }

    // Empty when the window is gone, when the id names neither the control nor a part, or when the
    // parts have no facts callback.
    std::optional<AccessibleFacts> FactsOf(const VARIANT& child) const
    {
        if (!Alive())
            return std::nullopt;
        if (IsSelf(child))
            return facts_();
        if (IsPart(child) && parts_.facts)
            return parts_.facts(child.lVal);
        return std::nullopt;
    }

    // The member pointer picks which text to copy, so the name, value, description and action
    // getters share one path. Missing facts give E_INVALIDARG; an empty text gives S_FALSE and a
    // null string.
    HRESULT Give(const VARIANT& child, std::wstring AccessibleFacts::*text, BSTR* out) const
    {
        const std::optional<AccessibleFacts> facts = FactsOf(child);
        if (!facts)
            return E_INVALIDARG;
        *out = Text((*facts).*text);
        return *out ? S_OK : S_FALSE;
    }

    // Starts at 1 for the creator, so Answer must release it once.
    LONG references_ = 1;
    HWND window_;
    IAccessible* standard_;
    // A copy of the function Answer was given. Whatever it captures must stay valid until the
    // window is destroyed, which is when Alive stops the calls.
    std::function<AccessibleFacts()> facts_;
    AccessibleParts parts_;
};

} // namespace

LRESULT AccessibleControl::Answer(HWND window, WPARAM wParam, LPARAM lParam, const std::function<AccessibleFacts()>& facts,
                                  const AccessibleParts& parts)
{
    // The cast keeps the low 32 bits, so 0xFFFFFFFC compares equal to OBJID_CLIENT (-4) even if a
    // 64-bit lParam was not sign-extended. Other objects get the default handling.
    if (static_cast<long>(lParam) != OBJID_CLIENT)
        return DefWindowProcW(window, WM_GETOBJECT, wParam, lParam);
    // Screen readers are answered with COM objects, which this thread hands out.
    EnterComOnThisThread();
    IAccessible* standard = nullptr;
    // __uuidof, not IID_IAccessible: MinGW's constant of that name does not hold the right id.
    if (FAILED(CreateStdAccessibleObject(window, OBJID_CLIENT, __uuidof(IAccessible), reinterpret_cast<void**>(&standard))))
        return 0;
    auto* accessible = new Accessible(window, standard, facts, parts);
    const LRESULT answer = LresultFromObject(__uuidof(IAccessible), wParam, accessible);
    // Drops the creator's reference. LresultFromObject has taken what it needs, so the object
    // lives on only while others hold it.
    accessible->Release();
    return answer;
}
