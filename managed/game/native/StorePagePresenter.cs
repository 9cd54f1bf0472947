using System.Collections.Generic;
using OrrexEngine;
using OrrexNativeKit;

// The store's page of another app, shown over the game without leaving it.
// The page of itemId loads at start; Load switches to another item and
// Present shows whichever was loaded last, before or after it finished
// loading.
public class StorePagePresenter : MonoBehaviour
{
    private int itemId = GameNames.Store.StartItem;
    private ProductViewController storeView;
    private StorePageDelegate storeDelegate;
    private Dictionary<object, object> parameters;

    void Start()
    {
        if (!NativeDevice.isDevice)
        {
            Debug.Log("StorePagePresenter: no store off the device");
            return;
        }
        storeDelegate = new StorePageDelegate();
        storeView = new ProductViewController();
        storeView.productDelegate = storeDelegate;
        Load(itemId);
    }

    public void Load(int id)
    {
        if (!NativeDevice.isDevice)
            return;
        if (storeView == null)
        {
            Debug.LogError("StorePagePresenter.Load: the presenter has not started");
            return;
        }
        if (parameters == null)
        {
            parameters = new Dictionary<object, object>();
            parameters.Add(GameNames.Store.ItemKey, id);
        }
        else
        {
            parameters[GameNames.Store.ItemKey] = id;
        }
        storeView.LoadProduct(parameters, OnLoaded);
    }

    public void Present()
    {
        if (!NativeDevice.isDevice || storeView == null)
            return;
        NativeApplication.shared.keyWindow.rootViewController.Present(storeView, true, null);
    }

    // Names the start-up item whichever item loaded.
    private void OnLoaded(bool loaded, string error)
    {
        Debug.Log("StorePagePresenter: page of " + itemId + " loaded " + loaded);
    }
}

// Closes the store page once the user is done with it.
public class StorePageDelegate : ProductViewDelegate
{
    public override void DidFinish(ProductViewController controller)
    {
        controller.Dismiss(true, null);
    }
}
