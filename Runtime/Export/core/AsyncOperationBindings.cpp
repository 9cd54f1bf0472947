// Bindings of OrrexEngine.AsyncOperation. An operation whose pointer is
// empty (never set, or already destroyed) raises NullReferenceException
// "(null)".
#include "Runtime/Export/core/AsyncOperationExport.h"

#include "Runtime/Settings/AsyncOperation.h"
#include "Runtime/Mono/BindingConversions.h"
#include "Runtime/Mono/CommonScriptingClasses.h"
#include "Runtime/Mono/MonoIncludes.h"
#include "Runtime/Mono/MonoManager.h"

MonoObject* NewManagedAsyncOperation(AsyncOperation* operation)
{
    if (operation == nullptr)
        return nullptr;
    MonoManager* manager = GetMonoManagerPtr();
    MonoClass* klass = manager != nullptr ? manager->GetCommonClasses().asyncOperation : nullptr;
    if (klass == nullptr)
    {
        operation->Release();
        return nullptr;
    }
    MonoObject* wrapper = mono_object_new(mono_domain_get(), klass);
    SetRecordPtrOfWrapper(wrapper, operation);
    return wrapper;
}

// Also from the finaliser thread; Release takes the operation's own lock.
void OrrexEngine_AsyncOperation_InternalDestroy(MonoObject* self)
{
    if (self == nullptr)
        return;
    AsyncOperation* operation = static_cast<AsyncOperation*>(GetRecordPtrOfWrapper(self));
    SetRecordPtrOfWrapper(self, nullptr);
    if (operation != nullptr)
        operation->Release();
}
