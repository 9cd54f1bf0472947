using OrrexEngine;

// When fixedSize is set, the backdrop makes its new item without the photo
// picker, at a fixed picture size.
public class PickerSwitch : MonoBehaviour
{
    public bool fixedSize;
}
