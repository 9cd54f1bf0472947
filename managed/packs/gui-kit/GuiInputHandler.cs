namespace OrrexGuiKit
{
    // Receives a control's input records (GuiControl.AddInputDelegate).
    public delegate void GuiInputHandler(GuiInput input);
}
