// IDispatch of the bridge: names to the standard DISPID_ACC ids, and Invoke onto the
// IAccessible methods. Invoke is reached from other processes: the parameter block, the
// argument count and every argument's type are checked (arguments are converted as automation
// converts them) before anything is read.
#include <cwchar>

#include "qegui/QeAccessible.h"

namespace {

// Looked up by GetIDsOfNames with an exact, case-sensitive comparison.
struct NameId {
  const wchar_t* name;
  DISPID id;
};
const NameId kNames[] = {
    {L"accParent", -5000},        {L"accChildCount", -5001},       {L"accChild", -5002},
    {L"accName", -5003},          {L"accValue", -5004},            {L"accDescription", -5005},
    {L"accRole", -5006},          {L"accState", -5007},            {L"accHelp", -5008},
    {L"accHelpTopic", -5009},     {L"accKeyboardShortcut", -5010}, {L"accFocus", -5011},
    {L"accSelection", -5012},     {L"accDefaultAction", -5013},    {L"accSelect", -5014},
    {L"accLocation", -5015},      {L"accNavigate", -5016},         {L"accHitTest", -5017},
    {L"accDoDefaultAction", -5018},
};

// What a call accepts: how it is invoked, how many arguments (optional ones last) and whether
// it gives a result.
struct Signature {
  DISPID id;
  WORD kind;
  UINT minArgs, maxArgs;
  bool result;
};
// maxArgs counts the optional child id. accValue and accName each have a get and a put entry, and
// because the gets come first, flags holding both bits select the get.
const Signature kSignatures[] = {
    {-5018, DISPATCH_METHOD, 0, 1, false},      {-5017, DISPATCH_METHOD, 2, 2, true},
    {-5016, DISPATCH_METHOD, 1, 2, true},       {-5015, DISPATCH_METHOD, 4, 5, false},
    {-5014, DISPATCH_METHOD, 1, 2, false},      {-5013, DISPATCH_PROPERTYGET, 0, 1, true},
    {-5012, DISPATCH_PROPERTYGET, 0, 0, true},  {-5011, DISPATCH_PROPERTYGET, 0, 0, true},
    {-5010, DISPATCH_PROPERTYGET, 0, 1, true},  {-5009, DISPATCH_PROPERTYGET, 0, 1, true},
    {-5008, DISPATCH_PROPERTYGET, 0, 1, true},  {-5007, DISPATCH_PROPERTYGET, 0, 1, true},
    {-5006, DISPATCH_PROPERTYGET, 0, 1, true},  {-5005, DISPATCH_PROPERTYGET, 0, 1, true},
    {-5004, DISPATCH_PROPERTYGET, 0, 1, true},  {-5003, DISPATCH_PROPERTYGET, 0, 1, true},
    {-5004, DISPATCH_PROPERTYPUT, 1, 2, false}, {-5003, DISPATCH_PROPERTYPUT, 1, 2, false},
    {-5002, DISPATCH_PROPERTYGET, 1, 1, true},  {-5001, DISPATCH_PROPERTYGET, 0, 0, true},
    {-5000, DISPATCH_PROPERTYGET, 0, 0, true},
};

// Picks the first entry with this id whose kind bit is set in flags; null sends Invoke back with
// DISP_E_MEMBERNOTFOUND.
const Signature* signatureOf(DISPID id, WORD flags) {
  for (const Signature& s : kSignatures)
    if (s.id == id && (flags & s.kind)) return &s;
  return nullptr;
}

// The arguments of one call by position, first argument at 0 (the block holds them last
// first), each converted to the type the method expects.
class Args {
 public:
  Args(const DISPPARAMS* p, UINT* argError) : p_(p), argError_(argError) {}
  UINT count() const { return p_->cArgs; }
  bool has(UINT pos) const { return pos < p_->cArgs; }

  // VariantChangeType accepts any type that converts to VT_I4, for example a short or a numeric
  // string. A failed conversion reports the argument's position in the block through argError.
  HRESULT i4(UINT pos, long* out) {
    VARIANT v;
    VariantInit(&v);
    if (FAILED(VariantChangeType(&v, slot(pos), 0, VT_I4))) return mismatch(pos);
    *out = v.lVal;
    return S_OK;
  }
  // A child id; an argument left out means the object itself.
  HRESULT child(UINT pos, VARIANT* out) {
    VariantInit(out);
    out->vt = VT_I4;
    out->lVal = CHILDID_SELF;
    // A missing argument leaves CHILDID_SELF; a present one must convert to VT_I4.
    return has(pos) ? i4(pos, &out->lVal) : S_OK;
  }
  // The caller frees the string.
  HRESULT bstr(UINT pos, BSTR* out) {
    VARIANT v;
    VariantInit(&v);
    if (FAILED(VariantChangeType(&v, slot(pos), 0, VT_BSTR))) return mismatch(pos);
    *out = v.bstrVal;
    return S_OK;
  }
  // An output place: an integer passed by reference.
  HRESULT i4Ref(UINT pos, long** out) {
    // Not converted: the argument must be exactly a by-reference VT_I4 with a non-null pointer,
    // since the method writes through it.
    VARIANT* v = slot(pos);
    if (v->vt != (VT_BYREF | VT_I4) || !v->plVal) return mismatch(pos);
    *out = v->plVal;
    return S_OK;
  }

 private:
  // Reverses the order. Example: with cArgs 3, position 0 is rgvarg[2] and position 2 is
  // rgvarg[0].
  VARIANT* slot(UINT pos) { return &p_->rgvarg[p_->cArgs - 1 - pos]; }
  HRESULT mismatch(UINT pos) {
    // argError takes the block index, not the position. Example: cArgs 2 and position 0 report 1.
    if (argError_) *argError_ = p_->cArgs - 1 - pos;
    return DISP_E_TYPEMISMATCH;
  }
  const DISPPARAMS* p_;
  UINT* argError_;
};

// The string moves into the result only on S_OK with a non-null string; otherwise it is freed
// here, and the result stays as VariantInit left it.
void putBstr(HRESULT hr, BSTR s, VARIANT* result) {
  if (hr == S_OK && s) {
    result->vt = VT_BSTR;
    result->bstrVal = s;
  } else {
    SysFreeString(s);
  }
}

// A null pointer leaves the result empty; otherwise the result takes over the caller's reference.
void putDispatch(IDispatch* d, VARIANT* result) {
  if (!d) return;
  result->vt = VT_DISPATCH;
  result->pdispVal = d;
}

}  // namespace

// No type information is offered; GetTypeInfo likewise answers with a null pointer.
HRESULT QeAccessible::GetTypeInfoCount(UINT* count) {
  if (!count) return E_POINTER;
  *count = 0;
  return S_OK;
}

HRESULT QeAccessible::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
  if (!info) return E_POINTER;
  *info = nullptr;
  return S_OK;
}

// Only the first name is resolved. An unknown name returns DISP_E_UNKNOWNINTERFACE.
HRESULT QeAccessible::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
  if (!names || !ids || count == 0 || !names[0]) return E_INVALIDARG;
  for (const NameId& n : kNames) {
    if (std::wcscmp(n.name, names[0]) == 0) {
      ids[0] = n.id;
      return S_OK;
    }
  }
  return DISP_E_UNKNOWNINTERFACE;
}

// The checks run in order: the object is alive, the parameter block is present, the id and flags
// match a signature, named arguments are allowed, the count lies in range, and a result place
// exists when one is needed. Nothing is read from an argument before all of these pass.
HRESULT QeAccessible::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params,
                             VARIANT* result, EXCEPINFO*, UINT* argError) {
  if (!alive()) return E_FAIL;
  if (!params || (params->cArgs && !params->rgvarg)) return E_INVALIDARG;
  const Signature* sig = signatureOf(id, flags);
  if (!sig) return DISP_E_MEMBERNOTFOUND;
  // Only a property put names its value argument.
  const bool namedPut = sig->kind == DISPATCH_PROPERTYPUT && params->cNamedArgs == 1 &&
                        params->rgdispidNamedArgs &&
                        params->rgdispidNamedArgs[0] == DISPID_PROPERTYPUT;
  // Any named argument other than the single DISPID_PROPERTYPUT of a put is refused.
  if (params->cNamedArgs && !namedPut) return DISP_E_NONAMEDARGS;
  // Example: accLocation (-5015) takes 4 or 5 arguments, so 3 or 6 fail here and 5 adds a child
  // id.
  if (params->cArgs < sig->minArgs || params->cArgs > sig->maxArgs) return DISP_E_BADPARAMCOUNT;
  if (sig->result && !result) return E_INVALIDARG;
  // Cleared here, so every path that leaves the result untouched returns it as VT_EMPTY.
  if (result) VariantInit(result);
  return sig->kind == DISPATCH_METHOD ? invokeMethod(id, params, result, argError)
                                      : invokeProperty(id, sig->kind, params, result, argError);
}

// Only ids with a DISPATCH_METHOD signature arrive here, so the default case is accSelect (-5014).
HRESULT QeAccessible::invokeMethod(DISPID id, DISPPARAMS* params, VARIANT* result,
                                   UINT* argError) {
  Args args(params, argError);
  HRESULT hr;
  VARIANT child;
  switch (id) {
    case -5018:
      if (FAILED(hr = args.child(0, &child))) return hr;
      return accDoDefaultAction(child);
    case -5017: {
      long x, y;
      if (FAILED(hr = args.i4(0, &x)) || FAILED(hr = args.i4(1, &y))) return hr;
      return accHitTest(x, y, result);
    }
    case -5016: {
      long direction;
      if (FAILED(hr = args.i4(0, &direction)) || FAILED(hr = args.child(1, &child))) return hr;
      return accNavigate(direction, child, result);
    }
    case -5015: {
      // The four output places come first and the optional child id fifth; each place must be a
      // by-reference integer.
      long* place[4];
      for (UINT k = 0; k < 4; ++k)
        if (FAILED(hr = args.i4Ref(k, &place[k]))) return hr;
      if (FAILED(hr = args.child(4, &child))) return hr;
      return accLocation(place[0], place[1], place[2], place[3], child);
    }
    default: {  // -5014
      long selFlags;
      if (FAILED(hr = args.i4(0, &selFlags)) || FAILED(hr = args.child(1, &child))) return hr;
      return accSelect(selFlags, child);
    }
  }
}

HRESULT QeAccessible::invokeProperty(DISPID id, WORD kind, DISPPARAMS* params, VARIANT* result,
                                     UINT* argError) {
  Args args(params, argError);
  HRESULT hr;
  VARIANT child;
  if (kind == DISPATCH_PROPERTYPUT) {
    // The value comes last: (value) or (child, value).
    const UINT valuePos = args.count() - 1;
    BSTR value = nullptr;
    if (FAILED(hr = args.bstr(valuePos, &value))) return hr;
    hr = valuePos > 0 ? args.child(0, &child) : args.child(1, &child);
    if (SUCCEEDED(hr)) hr = id == -5004 ? put_accValue(child, value) : put_accName(child, value);
    // Freed after the call on the success path; a failed child read also ends here.
    SysFreeString(value);
    return hr;
  }
  switch (id) {
    case -5000: {
      IDispatch* d = nullptr;
      hr = get_accParent(&d);
      putDispatch(d, result);
      return hr;
    }
    case -5001: {
      long n = 0;
      hr = get_accChildCount(&n);
      // The count is put into the result even when get_accChildCount fails.
      result->vt = VT_I4;
      result->lVal = n;
      return hr;
    }
    case -5002: {
      if (FAILED(hr = args.child(0, &child))) return hr;
      IDispatch* d = nullptr;
      hr = get_accChild(child, &d);
      putDispatch(d, result);
      return hr;
    }
    case -5011: return get_accFocus(result);
    case -5012: return get_accSelection(result);
    default: break;
  }
  // Each remaining getter takes an optional child id at position 0.
  if (FAILED(hr = args.child(0, &child))) return hr;
  BSTR s = nullptr;
  switch (id) {
    case -5006: return get_accRole(child, result);
    case -5007: return get_accState(child, result);
    case -5009: {
      long topic = 0;
      return get_accHelpTopic(&s, child, &topic);
    }
    case -5003: hr = get_accName(child, &s); break;
    case -5004: hr = get_accValue(child, &s); break;
    case -5005: hr = get_accDescription(child, &s); break;
    case -5008: hr = get_accHelp(child, &s); break;
    case -5010: hr = get_accKeyboardShortcut(child, &s); break;
    default: hr = get_accDefaultAction(child, &s); break;  // -5013
  }
  // Ownership of s goes to the result, or it is freed there.
  putBstr(hr, s, result);
  return hr;
}
