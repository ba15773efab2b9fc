-- Ld_LockViewForSave @ViewID: the view's LastUpdate (as text, as Ld_GetView gives
-- it), UpdatorID and row version (as text), which a save of the view reads first,
-- inside its transaction, to learn whether another save came since the definition
-- was read; no row for a view that is gone. The row's update lock is held until the caller's transaction
-- ends, so a second save of the same view waits here until the first has committed
-- or rolled back, and then reads the version the first wrote: two saves of one view
-- never interleave. Outside a transaction the lock would end with the statement.
CREATE OR ALTER PROCEDURE dbo.Ld_LockViewForSave
    @ViewID int
AS
BEGIN
    SET NOCOUNT ON;
    IF @ViewID IS NULL
    BEGIN
        RAISERROR(N'Ld_LockViewForSave: @ViewID must not be NULL.', 16, 1);
        RETURN;
    END;
    IF @@TRANCOUNT = 0
    BEGIN
        RAISERROR(N'Ld_LockViewForSave: must be called inside the transaction of a save of the view.', 16, 1);
        RETURN;
    END;
    SELECT CONVERT(nvarchar(23), v.LastUpdate, 121) AS LastUpdate,
           v.UpdatorID AS UpdatorID,
           CONVERT(nvarchar(20), v.RowVersion) AS RowVersion
    FROM dbo.LdViews v WITH (UPDLOCK, HOLDLOCK)
    WHERE v.ViewID = @ViewID;
END
